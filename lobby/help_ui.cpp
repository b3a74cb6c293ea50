/*
 * Shows the game's rules as a row of pages that slide sideways behind a clipping area. Arrow
 * buttons, the Left and Right keys and swipes all change the current page number and then call
 * slideTo(), which animates the scroll bar. The bar reports each new value to placePages(), and
 * that moves the strip, so the bar is the single source of the visible position. The dots follow
 * the page number instead. Closing fades the group out, then destroys the screen, and page turns
 * are ignored from the moment it starts.
 */
#include "lobby/help_ui.h"

#include <cmath>

#include "engine/input.h"
#include "engine/tween.h"
#include "screens/popup_shell.h"
#include "screens/style.h"

namespace {

constexpr float kW = 980, kH = 600, kPageW = 860, kPageH = 380;

// The page area: passes the touches that go down and come up on it to the screen.
class SwipeArea : public engine::Image {
public:
    engine::Ref<HelpUI> screen;
    // The pages lie side by side in one strip; clipping hides all but the part inside the area.
    bool clipsChildren() const override { return true; }
    bool onPointerDown(engine::PointerEvent& e) override {
        if (auto s = screen.lock()) s->TouchDown(e.screenPosition);
        return true;
    }
    bool onPointerUp(engine::PointerEvent& e) override {
        if (auto s = screen.lock()) s->TouchUp(e.screenPosition);
        return true;
    }
};

}  // namespace

// Built on the first call and kept for the whole run, so the returned reference stays valid. The
// page nodes, dots, handle size and bar steps all come from this list's size, so a page can be
// added here alone. Keep at least two: with one, noOfPage is 0 and the bar value would be a
// division by zero.
const std::vector<std::pair<std::string, std::string>>& HelpUI::Pages() {
    static const std::vector<std::pair<std::string, std::string>> pages = {
        {"The table",
         "Two or four players share a table. The game is played with two decks of 52 cards and two jokers. "
         "Everyone is dealt a hand; the rest of the cards form the closed deck, and one card starts the open pile."},
        {"Your turn",
         "When your timer runs, first draw: the top card of the closed deck, or the top card of the open pile. "
         "Then finish your turn by discarding one card onto the open pile. A turn that runs out of time is lost."},
        {"Spreads",
         "A spread is at least three cards laid on the table: a pure sequence (three or more cards of one suit in "
         "a row), an impure sequence (a sequence completed by jokers), or a trio (three cards of one rank in three "
         "different suits)."},
        {"Aces and jokers",
         "An ace counts low (A-2-3) or high above the king (Q-K-A), never both in one run. A joker stands in for "
         "any card a sequence is missing; a trio takes a joker only while it holds three natural cards."},
        {"Laying off",
         "Each table has a layoff value, 51 or 81. Your first spreads together must reach at least that many "
         "points before they go down. Until you have passed it you may take your layoffs back into your hand."},
        {"Hits",
         "Once your spreads are down you may hit: add a single card to any spread on the table, yours or another "
         "player's, at the end where it fits. The game only offers hits that are legal."},
        {"Winning a round",
         "The round ends when a player has no cards left. Everyone else counts the cards still in hand: ace 1, "
         "number cards their number, jack 11, queen 12, king 13. The lowest count is best."},
        {"Tables and stakes",
         "Free tables are for practice. Premium tables play for chips at the stake you choose; the winner takes "
         "the pot. Private tables are opened with a code you share with your friends. Express tables play faster."},
        {"Buddies and chat",
         "Tap a player's picture to see the profile and add a buddy. Invite buddies to your private table, chat "
         "with the table, and climb the leaderboard. Be kind: every message is seen by everyone at the table."},
        {"Keys",
         "At the table, Left and Right choose a card in your hand. Enter lifts it, Left and Right then move it, "
         "and Enter again discards it on your turn or puts it back. D draws from the closed deck, O takes the "
         "open pile, S starts a spread and lays it. Escape puts a lifted card back, leaves spread mode or asks "
         "to leave. Everywhere, Enter sends a form and Escape closes the top window; here Left and Right turn "
         "the pages."},
    };
    return pages;
}

std::shared_ptr<engine::Node> HelpUI::Create(engine::Node& parent) { return parent.addChild<HelpUI>("HelpUI"); }

void HelpUI::onAwake() {
    Inst = ref<HelpUI>();
    setSize(1280, 720);
    // Hidden by scale until onStart() has put the strip in place.
    setLocalScale(0);
    roundClr[0] = screens::palette::textDim.withAlpha(0.45f);
    roundClr[1] = screens::palette::gold;
    // The buttons belong to this screen, so their callbacks hold a weak reference; a strong one
    // would make the screen keep itself alive.
    auto click = [self = ref<HelpUI>()](const std::string& c) {
        if (auto s = self.lock()) s->OnHelpBtnClick(c);
    };
    auto shell = screens::addPopup(*this, {.group = "Group",
                                           .backdrop = "BlurBG",
                                           .dim = 0.7f,
                                           .panel = "Panel",
                                           .title = "How to play",
                                           .w = kW,
                                           .h = kH,
                                           .onClose = click});
    _blurBG = shell.group;
    auto panel = shell.panel;

    auto area = panel->addChild<SwipeArea>("Pages");
    area->screen = ref<HelpUI>();
    area->setLocalPosition(0, 10);
    area->setSize(kPageW, kPageH);
    area->setColor(screens::palette::dark.withAlpha(0.3f));
    area->setCornerRadius(18);
    // The area has to receive touches itself, while the labels on it are switched off as targets,
    // so a swipe that begins on the text still counts.
    area->setRaycastTarget(true);
    auto strip = area->addChild<engine::Node>("Strip");
    pages_ = strip;
    const auto& pages = Pages();
    // Despite its name this is the index of the last page: ten pages give 9. It is a float so that
    // page / noOfPage does not round down.
    noOfPage = static_cast<float>(pages.size() - 1);
    for (size_t i = 0; i < pages.size(); ++i) {
        auto page = strip->addChild<engine::Node>("Page" + std::to_string(i));
        page->setLocalPosition(kPageW * static_cast<float>(i), 0);
        page->setSize(kPageW, kPageH);
        auto title =
            screens::addLabel(*page, "Title", pages[i].first, 0, 140, kPageW - 80, 60, 34, screens::palette::gold);
        title->setBold(true);
        title->setRaycastTarget(false);
        auto body = screens::addLabel(*page, "Text", pages[i].second, 0, -20, kPageW - 120, 240, 26,
                                      screens::palette::text, engine::TextAlign::UpperCenter);
        body->setRichText(false);
        body->setRaycastTarget(false);
    }

    // The bar's value runs from 0 for the first page to 1 for the last, and its handle covers one
    // page's share, a tenth for ten pages.
    auto bar = panel->addChild<engine::ScrollBar>("Sb");
    bar->setDirection(engine::ScrollBar::Direction::Horizontal);
    bar->setLocalPosition(0, -195);
    bar->setSize(kPageW, 8);
    bar->setColor(screens::palette::dark.withAlpha(0.5f));
    bar->setHandleSize(1.0f / static_cast<float>(pages.size()));
    bar->onValueChanged = [self = ref<HelpUI>()](float v) {
        if (auto s = self.lock()) s->placePages(v);
    };
    sb = bar;
    const float dotGap = 32;
    // Centres the dots: ten of them, 32 apart, start at -32 * 9 / 2 = -144 and end at 144.
    float x = -dotGap * (static_cast<float>(pages.size()) - 1) / 2;
    for (size_t i = 0; i < pages.size(); ++i) {
        Rounds.push_back(screens::addPanel(*panel, "Dot" + std::to_string(i), x, -235, 16, 16, roundClr[0], 8));
        x += dotGap;
    }
    screens::addButton(*panel, "BackBtn", "back", "<", -kW / 2 + 45, 10, 64, 100, screens::palette::panelLight, click,
                       36);
    screens::addButton(*panel, "NextBtn", "next", ">", kW / 2 - 45, 10, 64, 100, screens::palette::panelLight, click,
                       36);
}

void HelpUI::onStart() {
    setLocalScale(1);
    if (auto g = _blurBG.lock()) engine::Tween::alpha(g, 1, 0.5f)->setEasing(engine::Trans::Expo, engine::Ease::Out);
    if (auto bar = sb.lock()) bar->setValue(page / noOfPage);
    // Called directly as well, so the first position does not depend on the bar reporting a change
    // when its value stays the same.
    placePages(page / noOfPage);
}

// Turns a bar value into a strip offset. Page 3 of indices 0 to 9 has the value 3 / 9, and 3 / 9 *
// 9 * 860 moves the strip 2580 to the left, which brings that page to the centre.
void HelpUI::placePages(float barValue) {
    if (auto strip = pages_.lock()) strip->setLocalPosition(-barValue * noOfPage * kPageW, 0);
}

void HelpUI::slideTo(float target) {
    auto bar = sb.lock();
    if (!bar) return;
    // Stops a slide still under way, so that two tweens do not pull at the bar together. The new
    // one starts from the bar's present value, and quick page turns continue without a jump.
    cancelTweens();
    engine::Tween::value(as<engine::Node>(), bar->value(), target, 0.2f,
                         [b = engine::Ref<engine::ScrollBar>(bar)](float v) {
                             if (auto s = b.lock()) s->setValue(v);
                         });
}

void HelpUI::OnHelpBtnClick(const std::string& str) {
    if (closing_) return;
    if (str == "close") {
        CloseScreen();
        return;
    }
    // At the first or last page the number stays as it was, and the slide then leads back to the
    // page already shown.
    const float before = page;
    if (str == "back") {
        if (page > 0) page -= 1;
    } else if (str == "next") {
        if (page < noOfPage) page += 1;
    } else {
        return;
    }
    slideTo(page != before ? page / noOfPage : std::floor(before) / noOfPage);
}

// Remembers where the touch began, the page at that time and that page's bar value, all of which
// TouchUp() compares with or returns to.
void HelpUI::TouchDown(engine::Vec2 screen) {
    firstPos = screen;
    value = std::floor(page) / noOfPage;
    lastPage = page;
}

void HelpUI::TouchUp(engine::Vec2 screen) {
    if (closing_) return;
    secondPos = screen;
    resultPos = {secondPos.x - firstPos.x, secondPos.y - firstPos.y};
    // A drag to the left gives a negative x and leads to the next page. However long the swipe, it
    // turns one page; a short one, or one beyond either end, slides back to the stored value.
    if (resultPos.x < -kSwipeDistance && page < noOfPage) page += 1;
    else if (resultPos.x > kSwipeDistance && page > 0) page -= 1;
    slideTo(page != lastPage ? page / noOfPage : value);
}

void HelpUI::update() {
    if (engine::Input::getKeyDown(engine::Key::Left)) OnHelpBtnClick("back");
    if (engine::Input::getKeyDown(engine::Key::Right)) OnHelpBtnClick("next");
    ColourDots();
}

// Runs each frame and goes by the page number, so the gold dot changes at once while the strip is
// still sliding.
void HelpUI::ColourDots() {
    const int current = static_cast<int>(std::floor(page));
    for (size_t i = 0; i < Rounds.size(); ++i)
        if (auto dot = Rounds[i].lock()) dot->setColor(roundClr[static_cast<int>(i) == current ? 1 : 0]);
}

void HelpUI::CloseScreen() {
    if (closing_) return;
    // Set before the fade, so a second close or a page turn during it is ignored.
    closing_ = true;
    auto g = _blurBG.lock();
    if (!g) {
        destroy();
        return;
    }
    // Taps are refused during the 0.4 seconds of the fade; the node is destroyed only when the
    // fade completes.
    g->setInteractable(false);
    engine::Tween::alpha(g, 0, 0.4f)
        ->setEasing(engine::Trans::Expo, engine::Ease::Out)
        ->onComplete([self = ref<HelpUI>()] {
            if (auto s = self.lock()) s->destroy();
        });
}

// Returns true even while the screen is already fading; the repeated close does nothing.
bool HelpUI::onBackKey() {
    CloseScreen();
    return true;
}
