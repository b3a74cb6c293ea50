#pragma once
// SpreadAssistant: the "Best spreads" hint of spread mode. It shows the best spreads the player's
// cards allow (one card kept back for the discard) and whether they pass the table's threshold;
// a tap on it picks the first of them into the group, which the player still sends with Finish.
// The player turns it off and on with the small switch beside it (a preference, on by default).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "rules/spread_finder.h"
#include "table/local_hand.h"

class SpreadAssistant : public engine::Node {
public:
    static inline SpreadAssistant* Inst = nullptr;
    static constexpr const char* kPreference = "spreadAssistant";

    static bool enabled();
    static void setEnabled(bool on);

    // The hint's line for a plan over `cards`, with `laid` points already laid this round; past
    // the first `shown` spreads the line only counts the others, so that it stays on one line.
    static std::string describe(const CardList& cards, const rules::SpreadPlan& plan, int laid, int threshold,
                                size_t shown = SIZE_MAX);
    // How a card reads in the hint: rank and suit sign ("10♥", "A♠", "★" for a joker).
    static std::string cardLabel(const CARD& card);

    engine::Ref<engine::Button> hint, toggle;
    engine::Ref<engine::Text> text;
    // The hand it reads and picks from, and the points the player laid this round; set by the
    // table that shows it.
    engine::Ref<LocalHand> hand;
    std::function<int()> pointsLaid;

    // Follows the table: shown in spread mode when on, with the plan of the cards as they lie now.
    void refresh();
    // The tap on the hint: the first proposed spread becomes the group.
    void pickFirst();
    void onToggle();
    // The views of the first proposed spread (empty when there is none).
    const std::vector<engine::Ref<CardCell>>& firstSpread() const { return first_; }

    void onAwake() override;
    void onDestroy() override;
    // The turn can end without a word to the assistant (a time-out, a round's end).
    void update() override;

private:
    bool spreading() const;
    void fitLine(engine::Text& label, const CardList& cards, const rules::SpreadPlan* plan, int threshold) const;
    std::vector<engine::Ref<CardCell>> first_;
    bool shownFor_ = false;  // the spread mode the hint was last laid out for
};
