// The spread assistant in spread mode: the best spreads of the hand with one card kept back, the
// threshold's verdict, a tap that picks the first spread for the player, and its switch.
#include "round_fixture.h"

#include <algorithm>
#include <set>

#include "engine/preferences.h"
#include "screens/style.h"
#include "table/spread_assistant.h"
#include "table/table_layout.h"

namespace tabletest {
namespace {

// Hearts 10 to K (40) and three sevens (21): 61 points, past 51 with cards to spare.
std::vector<std::string> richHand() {
    // A name reads set, suit, rank: "1-l-10" is the ten of hearts of the first set. Court cards
    // count ten each. The two spreads take seven of the fifteen cards, and the other eight form no
    // further spread.
    return {"1-l-10", "1-l-11", "1-l-12", "1-l-13", "1-k-7", "1-c-7", "1-f-7", "2-c-9",
            "1-f-2",  "1-k-5",  "2-k-12", "2-l-3",  "1-c-1", "2-f-4", "1-k-2"};
}

// The helpers look the assistant and its nodes up afresh at each call and use them unchecked, so a
// round must have been dealt before they are called.
class AssistantTest : public RoundTest {
protected:
    SpreadAssistant& assistant() { return *SpreadAssistant::Inst; }
    bool hintShown() { return assistant().hint.lock()->activeInHierarchy(); }
    std::string hintText() { return assistant().text.lock()->text(); }
    std::string switchText() { return screens::buttonLabel(*assistant().toggle.lock())->text(); }
};

TEST_F(AssistantTest, SpreadModeShowsTheBestSpreadsAndWhetherTheyPass) {
    dealAndStart(richHand());
    EXPECT_FALSE(hintShown()) << "only in spread mode";
    play().OnGamesOptions("spread");
    app.frame();
    ASSERT_TRUE(hintShown());
    // The label is searched in parts because colour tags stand between the cards and before the
    // verdict, and because the order of the two spreads is left open.
    const std::string text = hintText();
    for (const char* part : {"Best spreads: ", "10\u2665", "J\u2665", "Q\u2665", "K\u2665", "7\u2660", "7\u2666",
                             "7\u2663", "61 points", "passes 51"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    play().OnGamesOptions("cancel");
    app.frame();
    EXPECT_FALSE(hintShown());
}

TEST_F(AssistantTest, ATapPicksTheFirstSpreadWhichThePlayerStillSends) {
    dealAndStart(richHand());
    play().OnGamesOptions("spread");
    pick({"2-c-9"});  // a stray pick first: the tap replaces the group
    // The expected cards are noted before the tap, since the tap moves them out of the hand. They
    // are kept as a set because the group may lie in another order.
    const auto first = assistant().firstSpread();
    ASSERT_GE(first.size(), 3u);
    std::set<std::string> expected;
    for (auto& r : first) expected.insert(wire(*r.lock()->_card));
    app.tap(std::string_view("BestSpreads"));
    app.advance(0.5);
    const auto group = groupNames();
    EXPECT_EQ(std::set<std::string>(group.begin(), group.end()), expected);
    // All fifteen cards must be accounted for: a first spread of four leaves eleven in the hand,
    // one of three leaves twelve. A stray nine lost on the way would make the sum 14.
    EXPECT_EQ(hand().size() + group.size(), 15u) << "the stray card went back to the hand";
    EXPECT_TRUE(emitted("SPRD").empty()) << "nothing is sent for the player";
    ASSERT_TRUE(finishEnabled());
    // Only this press sends the spread, so the request count goes from none to one.
    play().OnGamesOptions("finish");
    ASSERT_EQ(emitted("SPRD").size(), 1u);
    EXPECT_EQ(emitted("SPRD")[0]["meld"].get<std::set<std::string>>(), expected);
}

// Picking, by hand or by the hint's tap, closes the hand up: its cards stand one slot apart.
TEST_F(AssistantTest, PickingLeavesNoGapsInTheHand) {
    dealAndStart(richHand());
    play().OnGamesOptions("spread");
    // Returns the distances between neighbouring cards from left to right. Entries whose card is
    // gone are skipped, and the positions are sorted first so that the result does not depend on
    // the order of the list. Fewer than two cards give no distances.
    auto gaps = [this] {
        std::vector<float> xs;
        for (auto& r : play().hand->UserCards)
            if (auto c = r.lock()) xs.push_back(c->position().x);
        std::sort(xs.begin(), xs.end());
        std::vector<float> steps;
        for (size_t i = 1; i < xs.size(); ++i) steps.push_back(xs[i] - xs[i - 1]);
        return steps;
    };
    // The second step starts from what the first left behind, so the tap also has to put two stray
    // cards back without opening a gap.
    for (const char* step : {"a stray pick", "the hint's tap"}) {
        SCOPED_TRACE(step);
        if (std::string(step) == "a stray pick") pick({"2-c-9", "1-f-2"});
        else app.tap(std::string_view("BestSpreads"));
        // The positions are read only after the cards have had a second to move to their slots.
        app.advance(1);
        for (float s : gaps()) EXPECT_NEAR(s, table::layout::kHandSlotStep, 1) << "a gap in the hand";
    }
}

TEST_F(AssistantTest, TheSwitchTurnsItOffUntilItIsTurnedOnAgain) {
    dealAndStart(richHand());
    play().OnGamesOptions("spread");
    app.frame();
    EXPECT_EQ(switchText(), "\u2715");
    app.tap(std::string_view("HintSwitch"));
    app.frame();
    EXPECT_FALSE(hintShown());
    EXPECT_EQ(switchText(), "Best spreads: show");
    // The default passed here is the opposite of the value expected, as it is in the last check
    // with 0 and 1 exchanged, so a preference that was never stored cannot pass.
    EXPECT_EQ(engine::Preferences::instance().getInt(SpreadAssistant::kPreference, 1), 0) << "kept as a preference";
    // Spread mode is left and entered again to show that a new start of the mode does not bring
    // the hint back.
    play().OnGamesOptions("cancel");
    play().OnGamesOptions("spread");
    app.frame();
    EXPECT_FALSE(hintShown()) << "off stays off";
    app.tap(std::string_view("HintSwitch"));
    app.frame();
    EXPECT_TRUE(hintShown());
    EXPECT_EQ(engine::Preferences::instance().getInt(SpreadAssistant::kPreference, 0), 1);
}

TEST_F(AssistantTest, TheTurnsEndTakesTheHintAway) {
    dealAndStart(richHand());
    play().OnGamesOptions("spread");
    app.frame();
    ASSERT_TRUE(hintShown());
    // Nobody presses cancel here: the end of the turn alone has to take the hint away.
    send("TUT", {{"si", 0}});
    send("UTS", {{"nt", 1}, {"ap", 2}});
    app.frame();
    EXPECT_FALSE(hintShown());
}

// describe is called without a table, on cards and a plan made by hand.
TEST(SpreadAssistantText, TheVerdictFollowsWhatIsAlreadyLaid) {
    auto card = [](int set, char suit, int rank) {
        auto c = std::make_shared<CARD>(set, 0);
        c->card_sprite.name = std::string(1, suit) + "-" + std::to_string(rank);
        c->setCardDetail();
        return c;
    };
    // The plan names its cards by their index in this list. The nine of diamonds at index 3
    // belongs to no spread, so it must not appear in the line.
    const CardList cards = {card(1, 'l', 2), card(1, 'l', 3), card(1, 'l', 4), card(1, 'f', 9)};
    rules::SpreadPlan plan;
    plan.spreads.push_back({{0, 1, 2}, GroupType::Pure, 9});
    plan.points = 9;
    struct Case {
        int laid;
        int threshold;
        const char* ends;
    };
    // With nothing laid, 51 - 9 leaves 42 short. With 45 laid, 45 + 9 = 54 passes. With 60 laid
    // the threshold is already behind the player, so the line ends at the points.
    const Case cases[] = {
        {0, 51, "9 points: 42 short of 51"},
        {45, 51, "9 points + 45 laid: <color=#8be28b>passes 51</color>"},
        {60, 51, "9 points"},
    };
    for (const auto& c : cases) {
        const std::string line = SpreadAssistant::describe(cards, plan, c.laid, c.threshold);
        EXPECT_EQ(line, std::string("Best spreads: <color=#ff8a80>2\u2665</color> <color=#ff8a80>3\u2665</color> "
                                    "<color=#ff8a80>4\u2665</color>   ") +
                            c.ends);
    }
    EXPECT_EQ(SpreadAssistant::describe(cards, rules::SpreadPlan{}, 0, 51), "Best spreads: none in this hand");

    // A plan too long for one line lists its first spreads and counts the rest, verdict kept.
    rules::SpreadPlan three = plan;
    // The same three cards are repeated, as only the number of spreads matters here. The limit of
    // one lists the first and counts two more, while the points still cover all three: 27 + 30 =
    // 57 passes 51.
    three.spreads.push_back({{0, 1, 2}, GroupType::Pure, 9});
    three.spreads.push_back({{0, 1, 2}, GroupType::Pure, 9});
    three.points = 27;
    const std::string shortLine = SpreadAssistant::describe(cards, three, 30, 51, 1);
    EXPECT_EQ(shortLine, std::string("Best spreads: <color=#ff8a80>2\u2665</color> <color=#ff8a80>3\u2665</color> "
                                     "<color=#ff8a80>4\u2665</color>  +2 more   27 points + 30 laid: "
                                     "<color=#8be28b>passes 51</color>"));
}

// A hand of four spreads (the fifteen-card worst case) keeps its hint inside its bar in the top
// bar, clear of the seats, the deck's hints and the spreads below.
TEST_F(AssistantTest, ALongHintStaysInsideItsBarInTheTopBar) {
    // Four fours, three eights, four queens and three kings make 14 cards, and a joker is the
    // fifteenth.
    dealAndStart({"1-l-4", "1-k-4", "1-c-4", "1-f-4", "2-l-8", "1-k-8", "2-f-8", "1-l-12", "2-c-12", "1-f-12", "1-k-12",
                  "1-l-13", "2-c-13", "1-k-13", "1-j-1"});
    play().OnGamesOptions("spread");
    app.frame();
    ASSERT_TRUE(hintShown());
    auto label = assistant().text.lock();
    auto bar = assistant().hint.lock();
    EXPECT_NE(hintText().find("passes 51"), std::string::npos) << hintText();
    EXPECT_GE(label->fontSize(), 14) << "readable";
    // Runs on one line share their top, so the number of different tops is the number of lines.
    std::set<float> lines;
    float bottom = 0;
    for (const auto& run : label->layout()) {
        lines.insert(run.top);
        // Heights grow upwards from the bar's centre, so a run's lower edge is its top less the
        // font size, and the lowest one may not pass minus half the bar's height.
        bottom = std::min(bottom, run.top - label->fontSize());
    }
    EXPECT_LE(lines.size(), 2u) << hintText();
    EXPECT_GE(bottom, -bar->size().y / 2) << hintText();
    // The bar and its cross lie above every seat's panel and the felt's contents.
    const auto cross = assistant().toggle.lock();
    // The casts give the two nodes one pointer type, which the list needs. Each node's lower edge
    // is its centre less half its height.
    for (const engine::Node* n :
         {static_cast<const engine::Node*>(bar.get()), static_cast<const engine::Node*>(cross.get())})
        EXPECT_GE(n->localPosition().y - n->size().y / 2, 300) << n->name();
}

}  // namespace
}  // namespace tabletest
