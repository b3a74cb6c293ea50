#pragma once
// ConvertUI: diamonds into chips at the configured rate, chosen with a slider from 1 to the
// diamonds held when the form opened; "yes" sends "DTOC" once and waits for the answer, which
// closes the form (DashboardUI::ConvertionSuccess).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

class ConvertUI : public engine::Node {
public:
    static inline ConvertUI* Inst = nullptr;

    engine::Ref<engine::Node> _blurBG;
    engine::Ref<engine::Node> _Obj;
    engine::Ref<engine::Slider> _convertSlider;
    engine::Ref<engine::Text> _mainTxt, _subTxt;
    int64_t MAXCoins = 0;
    int32_t _diamond = 1;

    static std::shared_ptr<engine::Node> Create(engine::Node& parent);

    void OnSliderValueChange();
    void OnUIClick(const std::string& str);
    void CloseScreen();
    // True while a "DTOC" is out and its answer has not come.
    bool isWaiting() const { return waiting_; }

    void onAwake() override;
    void onStart() override;
    void onDestroy() override;

private:
    void setWaiting(bool on);
    engine::Ref<engine::Button> yesBtn_;
    bool waiting_ = false;
    bool closing_ = false;
};
