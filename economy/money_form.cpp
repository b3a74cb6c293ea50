/*
 * Provides the common frame for a form with two pages, mobile money and crypto, plus a check for
 * typed amounts. A derived form calls buildFrame first, then adds its fields to the pages with
 * addField. Tabs, the close button and the Enter key in a field all go through the one click
 * handler given to buildFrame. The panel starts at scale zero, grows in onStart, and shrinks in
 * CloseSetting before the node is destroyed.
 */
#include "economy/money_form.h"

#include <algorithm>

#include "engine/tween.h"
#include "engine/ui/button.h"
#include "screens/popup_shell.h"

namespace economy {

namespace {

// Walks the whole subtree, so buttons nested at any depth are silenced.
void silence(engine::Node& node) {
    if (auto* button = dynamic_cast<engine::Button*>(&node)) button->setSilent(true);
    for (const auto& child : node.children()) silence(*child);
}

// An image that is gone, or is not a button, is passed over.
void setSilent(const engine::Ref<engine::Image>& image, bool on) {
    if (auto button = std::dynamic_pointer_cast<engine::Button>(image.lock())) button->setSilent(on);
}

}  // namespace

bool isValidAmount(const std::string& text) {
    // Ten digits at most, so std::stoll cannot overflow; the exact limit is tested below.
    // "2147483647" passes, "2147483648" does not, "007" passes as 7, and "0", "-5" and "1.5" fail.
    if (text.empty() || text.size() > 10) return false;
    if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) return false;
    const long long v = std::stoll(text);
    return v > 0 && v <= 2147483647LL;
}

engine::Node& MoneyForm::buildFrame(const std::string& title, float height, screens::ClickHandler onClick) {
    setSize(1280, 720);
    // Stored before any field exists, because addField copies it into each field's submit
    // callback.
    onClick_ = onClick;
    auto panel = screens::addPopup(*this, {.panel = "PanelRect",
                                           .title = title,
                                           .w = 820,
                                           .h = height,
                                           .look = screens::storeLook(screens::palette::green),
                                           .onClose = onClick})
                     .panel;
    panel->setLocalScale(0);
    panelRect = panel;
    // Positions follow the height: at 600 the tabs sit at y 180 and the problem line at y -160.
    const float tabY = height / 2 - 120;
    auto mobile = screens::addButton(*panel, "MobileTab", "mobile", "Mobile money", -150, tabY, 280, 58, tabSprites[0],
                                     onClick, 24);
    auto crypto =
        screens::addButton(*panel, "CryptoTab", "crypto", "Crypto", 150, tabY, 280, 58, tabSprites[1], onClick, 24);
    mobileTab = mobile;
    cryptoTab = crypto;
    auto problem = screens::addLabel(*panel, "Problem", "", 0, -height / 2 + 140, 760, 36, 22, screens::palette::red);
    problem->setRichText(false);
    problemTxt = problem;
    mObj = panel->addChild<engine::Node>("MobilePage");
    cObj = panel->addChild<engine::Node>("CryptoPage");
    return *panel;
}

// Call it after buildFrame: the callbacks copy onClick_ and problemTxt as they are now, and later
// changes to those members do not reach them.
std::shared_ptr<engine::InputField> MoneyForm::addField(engine::Node& page, std::string name, const std::string& label,
                                                        const std::string& hint, float y) {
    screens::addLabel(page, name + "Label", label, -230, y, 300, 56, 24, screens::palette::textDim,
                      engine::TextAlign::MiddleLeft);
    auto f = screens::addInputField(page, std::move(name), 120, y, 420, 56, hint);
    f->setCharacterLimit(64);
    f->onSubmit = [click = onClick_](const std::string&) {
        if (click) click("submit");
    };
    // Editing any field clears the message that refuse() put up.
    f->onValueChanged = [problem = problemTxt](const std::string&) {
        if (auto p = problem.lock()) p->setText("");
    };
    return f;
}

void MoneyForm::refuse(const std::string& reason) {
    if (auto p = problemTxt.lock()) p->setText(reason);
}

void MoneyForm::onStart() {
    // Both pages are left active by buildFrame, so the first selection is what hides the crypto
    // page.
    SelectType(0);
    if (auto p = panelRect.lock()) engine::Tween::scale(p, 1, 0.5f);
}

// tabSprites[0] marks the chosen tab and [1] the other: index 1 gives crypto [0], mobile [1], and
// shows only the crypto page.
void MoneyForm::SelectType(int index) {
    _index = index;
    if (auto t = mobileTab.lock()) t->setColor(tabSprites[index == 0 ? 0 : 1]);
    if (auto t = cryptoTab.lock()) t->setColor(tabSprites[index == 1 ? 0 : 1]);
    if (auto m = mObj.lock()) m->setActive(index == 0);
    if (auto c = cObj.lock()) c->setActive(index == 1);
    // The tab of the page already shown does nothing, so a press on it makes no sound.
    setSilent(mobileTab, index == 0);
    setSilent(cryptoTab, index == 1);
}

void MoneyForm::CloseSetting() {
    // A second call while the panel is shrinking returns here, so only one closing animation runs.
    if (closing_) return;
    closing_ = true;
    // Presses while the form shrinks away (a second Submit, a tab) are ignored, and not heard.
    silence(*this);
    auto p = panelRect.lock();
    // With no panel to animate, no completion would ever come, so the form is destroyed directly.
    if (!p) {
        DisableScreen();
        return;
    }
    // The weak reference lets the callback do nothing if the form is destroyed within the half
    // second.
    engine::Tween::scale(p, 0, 0.5f)->onComplete([self = ref<MoneyForm>()] {
        if (auto s = self.lock()) s->DisableScreen();
    });
}

void MoneyForm::DisableScreen() { destroy(); }

}  // namespace economy
