#pragma once
// HelpUI: the rules of the game and its keys on a few pages, turned by swiping, by the back and
// next buttons or by the arrow keys; a row of dots shows the page.
#include <memory>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_bar.h"

class HelpUI : public engine::Node {
public:
    static inline engine::Ref<HelpUI> Inst;
    static constexpr float kSwipeDistance = 150;

    // The template (GS::templates.helpPrefeb).
    static std::shared_ptr<engine::Node> Create(engine::Node& parent);
    // Title and text of each rules page, in order.
    static const std::vector<std::pair<std::string, std::string>>& Pages();

    engine::Ref<engine::Node> _blurBG;
    engine::Ref<engine::ScrollBar> sb;
    std::vector<engine::Ref<engine::Image>> Rounds;
    engine::Color roundClr[2];
    engine::Vec2 firstPos{}, secondPos{}, resultPos{};
    float noOfPage = 0;  // the last page's index
    float page = 0;
    float lastPage = 0;
    float value = 0;

    void OnHelpBtnClick(const std::string& str);
    // A touch on the pages going down and coming up (canvas pixels).
    void TouchDown(engine::Vec2 screen);
    void TouchUp(engine::Vec2 screen);
    // The dot of the page shown is lit; a page without a dot lights none.
    void ColourDots();
    void CloseScreen();

    void onAwake() override;
    void onStart() override;
    void update() override;
    bool onBackKey() override;

private:
    void slideTo(float target);
    void placePages(float barValue);
    engine::Ref<engine::Node> pages_;
    bool closing_ = false;
};
