// The spread assistant in spread mode: the best spreads of the hand with one card kept back, the
// threshold's verdict, a tap that picks the first spread for the player, and its switch.
#include "round_fixture.h"

#include <set>

#include "engine/preferences.h"
#include "screens/style.h"
#include "table/spread_assistant.h"

namespace tabletest {
namespace {

// Hearts 10 to K (40) and three sevens (21): 61 points, past 51 with cards to spare.
std::vector<std::string> richHand() {
    return {"1-l-10", "1-l-11", "1-l-12", "1-l-13", "1-k-7", "1-c-7", "1-f-7", "2-c-9",
            "1-f-2",  "1-k-5",  "2-k-12", "2-l-3",  "1-c-1", "2-f-4", "1-k-2"};
}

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
    const auto first = assistant().firstSpread();
    ASSERT_GE(first.size(), 3u);
    std::set<std::string> expected;
    for (auto& r : first) expected.insert(wire(*r.lock()->_card));
    app.tap(std::string_view("BestSpreads"));
    app.advance(0.5);
    const auto group = groupNames();
    EXPECT_EQ(std::set<std::string>(group.begin(), group.end()), expected);
    EXPECT_EQ(hand().size() + group.size(), 15u) << "the stray card went back to the hand";
    EXPECT_TRUE(emitted("SPRD").empty()) << "nothing is sent for the player";
    ASSERT_TRUE(finishEnabled());
    play().OnGamesOptions("finish");
    ASSERT_EQ(emitted("SPRD").size(), 1u);
    EXPECT_EQ(emitted("SPRD")[0]["meld"].get<std::set<std::string>>(), expected);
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
    EXPECT_EQ(engine::Preferences::instance().getInt(SpreadAssistant::kPreference, 1), 0) << "kept as a preference";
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
    send("TUT", {{"si", 0}});
    send("UTS", {{"nt", 1}, {"ap", 2}});
    app.frame();
    EXPECT_FALSE(hintShown());
}

TEST(SpreadAssistantText, TheVerdictFollowsWhatIsAlreadyLaid) {
    auto card = [](int set, char suit, int rank) {
        auto c = std::make_shared<CARD>(set, 0);
        c->card_sprite.name = std::string(1, suit) + "-" + std::to_string(rank);
        c->setCardDetail();
        return c;
    };
    const CardList cards = {card(1, 'l', 2), card(1, 'l', 3), card(1, 'l', 4), card(1, 'f', 9)};
    rules::SpreadPlan plan;
    plan.spreads.push_back({{0, 1, 2}, GroupType::Pure, 9});
    plan.points = 9;
    struct Case {
        int laid;
        int threshold;
        const char* ends;
    };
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
}

}  // namespace
}  // namespace tabletest
