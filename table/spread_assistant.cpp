/*
 * Shows the best spreads in the local player's hand on a button and, when it is tapped, moves the
 * first of them into the group. onAwake builds the hint and its switch; refresh() then decides
 * what is visible, asks the rules for a plan and has fitLine write it to fit. update() calls
 * refresh() when spread mode starts or ends, and the table can call it too. refresh() leaves the
 * first spread's card views in first_, which pickFirst() later uses.
 */
#include "table/spread_assistant.h"

#include <algorithm>
#include <set>

#include "engine/preferences.h"
#include "screens/style.h"
#include "state/gs.h"

namespace {

using namespace screens;

// In the top bar between the pot and the table's mode, two lines at most: the felt below holds
// the spreads, the seats and the deck's hints, at four seats too.
constexpr float kHintX = -10;
constexpr float kHintY = 326;
constexpr float kHintWidth = 560;
constexpr float kHintFont = 17;
constexpr float kHintHeight = 48;
constexpr size_t kHintLines = 2;

// Counts the distinct tops of the laid-out runs, since one line can consist of several runs: tops
// 0, 0 and 20 make two lines.
size_t lineCount(const engine::Text& label) {
    std::set<float> tops;
    for (const auto& run : label.layout()) tops.insert(run.top);
    return tops.size();
}

}  // namespace

bool SpreadAssistant::enabled() { return engine::Preferences::instance().getInt(kPreference, 1) == 1; }

void SpreadAssistant::setEnabled(bool on) {
    auto& prefs = engine::Preferences::instance();
    prefs.setInt(kPreference, on ? 1 : 0);
    prefs.save();
}

std::string SpreadAssistant::cardLabel(const CARD& card) {
    if (card.isJoker()) return "\u2605";
    static const char* const ranks[] = {"?", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    // Ranks outside 1 to 13 fall to index 0 and read "?", which keeps the array access in bounds.
    const int rank = card.card_rank >= 1 && card.card_rank <= 13 ? card.card_rank : 0;
    switch (card.card_type) {
        case CardType::l: return std::string("<color=#ff8a80>") + ranks[rank] + "\u2665</color>";
        case CardType::c: return std::string("<color=#ff8a80>") + ranks[rank] + "\u2666</color>";
        case CardType::k: return std::string(ranks[rank]) + "\u2660";
        case CardType::f: return std::string(ranks[rank]) + "\u2663";
        default: return ranks[rank];
    }
}

std::string SpreadAssistant::describe(const CardList& cards, const rules::SpreadPlan& plan, int laid, int threshold,
                                      size_t shown) {
    if (plan.spreads.empty()) return "Best spreads: none in this hand";
    std::string line = "Best spreads: ";
    // clamp needs a lower bound that is not above the upper one, which the return for an empty
    // plan ensures. SIZE_MAX lists all the spreads and 0 still lists one.
    const size_t listed = std::clamp<size_t>(shown, 1, plan.spreads.size());
    for (size_t s = 0; s < listed; ++s) {
        if (s > 0) line += "  \u00b7  ";
        for (size_t k = 0; k < plan.spreads[s].cards.size(); ++k) {
            if (k > 0) line += ' ';
            line += cardLabel(*cards[plan.spreads[s].cards[k]]);
        }
    }
    if (listed < plan.spreads.size()) line += "  +" + std::to_string(plan.spreads.size() - listed) + " more";
    line += "   " + std::to_string(plan.points) + " points";
    // Once the laid points reach the threshold, the comparison is left out. Otherwise, with 20
    // laid, a plan of 25 and a threshold of 51, the line ends "25 points + 20 laid: 6 short of
    // 51".
    if (laid >= threshold) return line;
    const int total = laid + plan.points;
    if (laid > 0) line += " + " + std::to_string(laid) + " laid";
    if (total >= threshold) line += ": <color=#8be28b>passes " + std::to_string(threshold) + "</color>";
    else line += ": " + std::to_string(threshold - total) + " short of " + std::to_string(threshold);
    return line;
}

void SpreadAssistant::onAwake() {
    Inst = this;
    auto button = addButton(
        *this, "BestSpreads", "pick", "", kHintX, kHintY, kHintWidth, kHintHeight,
        engine::Color::rgba8(10, 16, 24, 200), [this](const std::string&) { pickFirst(); }, kHintFont);
    auto line = buttonLabel(*button);
    line->setRichText(true);
    line->setLineSpacing(0.95f);
    line->setColor(palette::gold);
    hint = button;
    text = line;
    toggle = addButton(
        *this, "HintSwitch", "hint", "", 0, kHintY, 180, 34, engine::Color::rgba8(10, 16, 24, 170),
        [this](const std::string&) { onToggle(); }, 18);
    refresh();
}

void SpreadAssistant::onDestroy() {
    if (Inst == this) Inst = nullptr;
}

void SpreadAssistant::onToggle() {
    setEnabled(!enabled());
    refresh();
}

bool SpreadAssistant::spreading() const {
    auto h = hand.lock();
    return h && h->isSpreadCard && h->userTurn;
}

void SpreadAssistant::update() {
    if (spreading() != shownFor_) refresh();
}

void SpreadAssistant::refresh() {
    // Emptied ahead of the early returns, so a tap cannot pick from a plan that no longer holds.
    first_.clear();
    auto held = hand.lock();
    auto h = hint.lock();
    auto t = toggle.lock();
    if (!h || !t) return;
    shownFor_ = spreading();
    const bool on = enabled();
    h->setActive(shownFor_ && on);
    t->setActive(shownFor_);
    // Off: the switch alone, where the hint would be; on: a small cross at the hint's right end.
    if (auto label = buttonLabel(*t)) label->setText(on ? "\u2715" : "Best spreads: show");
    t->setSize(on ? 34 : 200, 34);
    // With the hint on, the cross sits at -10 + 280 + 20 = 290; with it off, the switch takes the
    // hint's place at -10.
    t->setLocalPosition(on ? kHintX + kHintWidth / 2 + 20 : kHintX, kHintY);
    // Past this point held is not null, because spreading() is true only when the hand exists.
    if (!shownFor_ || !on) return;

    // Every card of the player's: the hand and the group being picked.
    std::vector<engine::Ref<CardCell>> views;
    // views and cards grow together, so an index from the plan also finds the view of that card.
    CardList cards;
    for (auto* list : {&held->UserCards, &held->_tmpGrpList})
        for (auto& r : *list)
            if (auto c = r.lock(); c && c->_card && !c->isPendingDestroy()) {
                views.push_back(r);
                cards.push_back(c->_card);
            }
    const int threshold = GS::Inst ? GS::Inst->table.layoffValue : 51;
    auto plan = rules::findBestSpreadsKeepingOne(cards, threshold);
    if (auto label = text.lock()) fitLine(*label, cards, plan ? &*plan : nullptr, threshold);
    if (plan && !plan->spreads.empty())
        for (size_t i : plan->spreads.front().cards) first_.push_back(views[i]);
    h->setInteractable(!first_.empty());
}

void SpreadAssistant::fitLine(engine::Text& label, const CardList& cards, const rules::SpreadPlan* plan,
                              int threshold) const {
    label.setFontSize(kHintFont);
    if (!plan) return label.setText("");
    const int laid = pointsLaid ? pointsLaid() : 0;
    auto fits = [&label] { return lineCount(label) <= kHintLines; };
    // Fewer spreads listed first, a smaller letter only when even the first alone is too long.
    for (size_t shown = std::max<size_t>(plan->spreads.size(), 1); shown >= 1; --shown) {
        label.setText(describe(cards, *plan, laid, threshold, shown));
        if (fits() || shown == 1) break;
    }
    // Tries 16, 15 and so on down to 9, as 8.5 is the floor; a line still too long then stays at
    // 9.
    for (float size = kHintFont - 1; !fits() && size >= kHintFont / 2; --size) label.setFontSize(size);
}

void SpreadAssistant::pickFirst() {
    auto h = hand.lock();
    if (!h || !h->isSpreadCard || first_.empty() || !h->spreadPick) return;
    // A copy, because returning the group or picking a card may lead to refresh(), which would
    // clear first_ during the loop.
    const auto picks = first_;
    // The old group goes back first, so that the proposed spread is not added to cards picked
    // earlier.
    if (!h->_tmpGrpList.empty()) h->ReturnGroupToHand();
    for (auto& r : picks)
        if (auto c = r.lock()) h->spreadPick(*c);
    // The group's return and the picks each lay the hand out from where its cards stood when
    // they began; once they are done the hand closes up in one last pass.
    h->RePosCards(0.1f, false);
}
