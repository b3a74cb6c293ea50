#pragma once
// What the deposit and withdrawal forms share: a panel that scales in and out, two pages (mobile
// money and crypto) chosen by two tabs, the amount rule, and closing.
#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "screens/style.h"

namespace economy {

// An amount field is accepted only when it holds digits alone (no sign, spaces or separators),
// at most 2147483647 and more than 0.
bool isValidAmount(const std::string& text);
// What the player is told when an amount field fails that rule.
inline constexpr const char* kAmountRule = "Enter the amount as a whole number above 0, digits only.";

class MoneyForm : public engine::Node {
public:
    engine::Ref<engine::Node> panelRect;
    engine::Ref<engine::Node> mObj, cObj;
    engine::Ref<engine::Image> mobileTab, cryptoTab;
    engine::Color tabSprites[2] = {screens::palette::blue, screens::palette::panelLight};  // selected, not
    int32_t _index = 0;

    engine::Ref<engine::Text> problemTxt;  // why the last Submit sent nothing; cleared by typing

    void SelectType(int index);
    void CloseSetting();
    void DisableScreen();

    void onStart() override;

protected:
    // The panel with its title bar, the two tabs and the two empty pages; `onClick` gets the
    // commands "mobile", "crypto", "close" and those of the caller's buttons.
    engine::Node& buildFrame(const std::string& title, float height, screens::ClickHandler onClick);
    // A labelled entry line on a page; Enter in it submits the form.
    std::shared_ptr<engine::InputField> addField(engine::Node& page, std::string name, const std::string& label,
                                                 const std::string& hint, float y);
    // Refuses a Submit with a reason the player can act on.
    void refuse(const std::string& reason);
    bool closing_ = false;

private:
    screens::ClickHandler onClick_;  // the frame's handler, which Enter in a field sends "submit" to
};

}  // namespace economy
