#pragma once
// ExtraGiftUI: the popup of a purchase that came with a gift bonus. The player opens the gift
// box; the texts say what the pack and the gift brought; "collect" closes it.
#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

class ExtraGiftUI : public engine::Node {
public:
    static inline ExtraGiftUI* Inst = nullptr;

    engine::Ref<engine::Node> _Obj;
    engine::Ref<engine::Text> _mainGiftText, _extraGiftText;  // named "MainTxt" and "ExtraTxt"
    engine::Ref<engine::Button> GiftBtn;
    engine::Ref<engine::Node> GiftAnimator;  // the lid that opens; still until pressed
    engine::Ref<engine::Node> giftObj, collectObj;

    static std::shared_ptr<engine::Node> Create(engine::Node& parent);
    void OnUIClick(const std::string& str);
    void CollectObjOpen();

    void onAwake() override;
    void onStart() override;
    void onDestroy() override;
};
