// The profile card: statistics, the local player's wallet, the buddy buttons and their answers.
#include "lobby/level_up.h"
#include "lobby/profile_ui.h"
#include "social_fixture.h"

namespace {

using nlohmann::json;

// Every test opens the card by feeding an "MP" answer through reply(), with or without a tap
// before it. Once the card has been removed card() gives null, which the tests use as the sign
// that it has closed.
class ProfileTest : public SocialLobbyTest {
protected:
    std::shared_ptr<ProfileUI> card() const { return node<ProfileUI>("ProfileUI"); }
    // An answer about somebody else: the id is "u7", while the local player is "me". The friend
    // flag lands in "if" and decides the button offered, 0 for add and 1 for remove. Some counts
    // are text here ("pp", "tonkcount") and others are numbers, so the card has to read both.
    json other(int isFriend) const {
        return {{"_id", "u7"}, {"un", "Walter"}, {"Chips", 12500}, {"hw", 7},          {"thp", 9},
                {"pp", "3"},   {"if", isFriend}, {"rank", 4},      {"tonkcount", "12"}};
    }
};

// 7 of 9 is 77.7 percent and the card must begin with 77, not a rounded 78. The checks search for
// a piece of the text, so they leave open what follows those digits.
TEST_F(ProfileTest, StatisticsAndWinPercentage) {
    struct Case {
        json hw, thp;
        std::string won, percentage;
    };
    const Case cases[] = {
        {7, 9, "Games Won: </color>7 of 9", "Win Percentage: </color>77"},
        {0, 9, "Games Won: </color>0 of 9", "Win Percentage: </color>0"},
        {nullptr, nullptr, "Games Won: </color>0 of 0", "Win Percentage: </color>0"},
    };
    for (const Case& c : cases) {
        json data = other(0);
        // A null in the table means the keys are missing from the answer altogether. Both counts
        // then read as 0, and the percentage must come out as 0 although there are no games to
        // divide by.
        if (c.hw.is_null()) {
            data.erase("hw");
            data.erase("thp");
        } else {
            data["hw"] = c.hw;
            data["thp"] = c.thp;
        }
        reply("MP", data);
        ASSERT_TRUE(card());
        EXPECT_NE(textOf("WonTxt").find(c.won), std::string::npos) << textOf("WonTxt");
        EXPECT_NE(textOf("PercentageTxt").find(c.percentage), std::string::npos) << textOf("PercentageTxt");
    }
    EXPECT_EQ(textOf("NameTxt"), "Walter");
    EXPECT_EQ(textOf("ChipTxt"), "12,500");
    EXPECT_EQ(textOf("RankTxt"), "<color=#F6D33DFF>Chip rank: </color>4");
    EXPECT_EQ(textOf("TonkTxt"), "<color=#F6D33DFF>Games played: </color>12");
}

TEST_F(ProfileTest, OwnCardRefreshesTheWalletOnlyWithChipsInTheAnswer) {
    // The id "me" makes this the player's own card, so its chips also go to the stored profile and
    // the dashboard header, and neither buddy button is offered.
    reply("MP", {{"_id", "me"}, {"un", "Ada"}, {"Chips", 7300}, {"hw", 1}, {"thp", 2}});
    EXPECT_EQ(gs->player.myProfile.userchips, 7300);
    EXPECT_EQ(DashboardUI::Inst->userChip->text(), "7,300");
    EXPECT_FALSE(shown("AddBuddyBtn"));
    EXPECT_FALSE(shown("RemoveBuddyBtn"));
    // Without "Chips" the card falls back on the 7,300 already known; reading the gap as 0 would
    // empty the wallet on screen.
    reply("MP", {{"_id", "me"}, {"un", "Ada"}});
    EXPECT_EQ(gs->player.myProfile.userchips, 7300) << "no \"Chips\" says nothing about the wallet";
    EXPECT_EQ(textOf("ChipTxt"), "7,300");
}

TEST_F(ProfileTest, ABuddysCardOffersRemoveAndAnErrorBringsTheButtonBack) {
    reply("MP", other(1));
    EXPECT_FALSE(shown("AddBuddyBtn"));
    ASSERT_TRUE(shown("RemoveBuddyBtn"));
    // The dashboard takes no input while the card scales in, so the tap has to wait for the end of
    // that.
    advance(0.6);
    tap("RemoveBuddyBtn", card().get());
    ASSERT_EQ(sentWith("removeBuddy").size(), 1u);
    EXPECT_EQ(sentWith("removeBuddy")[0], (json{{"BuId", "u7"}}));
    EXPECT_TRUE(Preloader::Inst->isShowing());
    // Both buttons stay hidden while the request is open, so the same request can't be sent twice.
    EXPECT_FALSE(shown("AddBuddyBtn"));
    EXPECT_FALSE(shown("RemoveBuddyBtn"));

    refuse("removeBuddy", "This player is not your buddy.");
    EXPECT_TRUE(shown("RemoveBuddyBtn")) << "a refused request leaves the card as it was";
    EXPECT_FALSE(shown("AddBuddyBtn"));
    ASSERT_EQ(alerts().size(), 1u);

    // The second request is granted. Afterwards neither button comes back: the card does not turn
    // a removed buddy into somebody to add.
    press("RemoveBuddyBtn", card().get());  // under the alert box
    reply("removeBuddy", {{"BuId", "u7"}});
    EXPECT_FALSE(shown("AddBuddyBtn"));
    EXPECT_FALSE(shown("RemoveBuddyBtn"));
}

TEST_F(ProfileTest, AddingAPlayerWhoAskedFirstShowsTheBuddy) {
    reply("MP", other(0));
    advance(0.6);
    tap("AddBuddyBtn", card().get());
    EXPECT_EQ(sentWith("addBuddy")[0], (json{{"BuId", "u7"}}));
    // "accepted" 0 means the request only went out and the other player has yet to answer, so
    // there is a toast and no button at all.
    reply("addBuddy", {{"BuId", "u7"}, {"accepted", 0}});
    EXPECT_FALSE(shown("AddBuddyBtn"));
    ASSERT_FALSE(fakes.toast->shown.empty());
    EXPECT_EQ(fakes.toast->shown.back().text, "Buddy request sent.");

    // The card is still open and is only refilled, so there is no opening animation to wait for.
    // The 0 in "if" brings the add button back for the second request.
    reply("MP", other(0));
    tap("AddBuddyBtn", card().get());
    // With "accepted" 1 the two are buddies at once, and the card goes straight to offering
    // removal.
    reply("addBuddy", {{"BuId", "u7"}, {"accepted", 1}});
    EXPECT_TRUE(shown("RemoveBuddyBtn"));
}

// A message whose code is not text (a number, a list, null, an object) answers no request: the
// card waits on for its answer (it used to throw out of the message handler and end the client).
TEST_F(ProfileTest, AMessageWhoseCodeIsNotTextAnswersNoRequest) {
    reply("MP", other(0));
    advance(0.6);
    tap("AddBuddyBtn", card().get());
    ASSERT_EQ(sentWith("addBuddy").size(), 1u);
    // The list and the object both carry the word "addBuddy" inside them, so a code that is merely
    // searched for the name would match. The status is "error" because a refusal that was heard
    // would bring the add button back, which the check in the loop would notice.
    for (const json& en : {json(5000), json::array({"addBuddy"}), json(nullptr), json{{"en", "addBuddy"}}}) {
        SCOPED_TRACE(en.dump());
        push({{"en", en}, {"status", "error"}, {"message", "odd"}, {"data", json::object()}});
        EXPECT_FALSE(shown("AddBuddyBtn")) << "no refusal was heard";
    }
    reply("addBuddy", {{"BuId", "u7"}, {"accepted", 0}});
    ASSERT_FALSE(fakes.toast->shown.empty());
    EXPECT_EQ(fakes.toast->shown.back().text, "Buddy request sent.");
}

TEST_F(ProfileTest, ADoubleTapOpensOneCardAndCloseScalesItAway) {
    // Both taps come before any answer, so two answers arrive for what must be one card. The
    // second differs in "if", which shows that it was used and not dropped.
    tap("profileBtn", DashboardUI::Inst);
    tap("profileBtn", DashboardUI::Inst);
    reply("MP", other(0));
    reply("MP", other(1));
    int cards = 0;
    for (const auto& c : DashboardUI::Inst->children()) cards += std::dynamic_pointer_cast<ProfileUI>(c) != nullptr;
    EXPECT_EQ(cards, 1);
    EXPECT_TRUE(shown("RemoveBuddyBtn")) << "the second answer refilled the card";

    auto c = card();
    EXPECT_FALSE(DashboardUI::Inst->gameUIEventObj->interactable()) << "input off while the card scales in";
    advance(0.6);
    EXPECT_TRUE(DashboardUI::Inst->gameUIEventObj->interactable());
    EXPECT_FLOAT_EQ(c->popup->localScale().x, 1);
    tap("CloseBtn", c.get());
    // The card is still there 0.3 seconds after the tap and gone by 0.7, so closing is animated
    // and the node must outlive the tap.
    advance(0.3);
    EXPECT_TRUE(card());
    advance(0.4);
    EXPECT_FALSE(card());
    EXPECT_TRUE(DashboardUI::Inst->gameUIEventObj->interactable());
}

// The card's subscription to the buddy answers ends with it: an answer that arrives after the
// card has gone reaches nothing of it.
TEST_F(ProfileTest, AnAnswerAfterTheCardClosedReachesNoCard) {
    reply("MP", other(0));
    advance(0.6);
    tap("AddBuddyBtn", card().get());
    ASSERT_EQ(sentWith("addBuddy").size(), 1u);
    press("CloseBtn", card().get());  // under the loading overlay the request put up
    advance(1);
    ASSERT_FALSE(card());
    // Counted once the card is gone, so that a toast from either late answer would show as a
    // difference. A card still subscribed would add "Buddy request sent." here.
    const size_t toasts = fakes.toast->shown.size();
    reply("addBuddy", {{"BuId", "u7"}, {"accepted", 0}});
    refuse("addBuddy", "Too late.");
    EXPECT_EQ(fakes.toast->shown.size(), toasts) << "nobody is left to tell of the request";
    EXPECT_EQ(alerts().size(), 1u) << "the refusal is still shown";
}

TEST_F(ProfileTest, ServerTextStaysLiteral) {
    json data = other(0);
    data["un"] = "<color=red>Mallory</color>";
    data["rank"] = "<b>1</b>";
    // plainText() leaves out the label's own colour tags but must keep the tags that came from the
    // server, so the player sees them as typed characters. The rank arrives as text here, where
    // other() sends a number.
    reply("MP", data);
    EXPECT_EQ(node<engine::Text>("NameTxt")->plainText(), "<color=red>Mallory</color>");
    EXPECT_EQ(node<engine::Text>("RankTxt")->plainText(), "Chip rank: <b>1</b>");
}

TEST_F(ProfileTest, ContestsAnswerIsToldAsAToast) {
    reply("MP", other(0));
    advance(0.6);
    tap("ContestBtn", card().get());
    EXPECT_EQ(sentWith("GACHL").size(), 1u);
    reply("GACHL", json::array());
    EXPECT_EQ(fakes.toast->shown.back().text, "No contests are running now.");
}

TEST_F(ProfileTest, TheLevelShowsWithItsPointsAndTheOwnCardCelebratesALevelReached) {
    json walter = other(0);
    // 75 of 300 points fills a quarter of the bar, hence 0.25 below.
    walter.update({{"lvc", 4}, {"ulp", 75}, {"tlp", 300}});
    reply("MP", walter);
    EXPECT_EQ(textOf("LevelTxt"), "<color=#F6D33DFF>Level </color>4");
    EXPECT_EQ(textOf("LevelPointsTxt"), "75 / 300");
    EXPECT_FLOAT_EQ(node<engine::Image>("LevelBar")->fillAmount(), 0.25f);
    EXPECT_FALSE(node("LevelUP")) << "another player's level is no news";
    press("CloseBtn", card().get());
    advance(1);

    struct Step {
        json level;  // merged into the own answer
        bool celebrated;
        int known;
    };
    // clang-format off
    const Step steps[] = {
        {{{"lvc", 2}, {"ulp", 10}, {"tlp", 200}}, true, 2},  // above the login's level 0
        {{{"lvc", 2}, {"ulp", 40}, {"tlp", 200}}, false, 2},
        {json::object(), false, 2},                          // no level in the answer
        {{{"lvc", 1}, {"ulp", 0}, {"tlp", 150}}, false, 1},
        {{{"lvc", 3}, {"ulp", 0}, {"tlp", 250}}, true, 3},
    };
    // clang-format on
    for (const Step& s : steps) {
        json mine = {{"_id", "me"}, {"un", "Ada"}, {"Chips", 5000}};
        mine.update(s.level);
        reply("MP", mine);
        advance(0.1);
        EXPECT_EQ(node("LevelUP") != nullptr, s.celebrated) << s.level.dump();
        EXPECT_EQ(gs->player.myProfile.LevelInfo.levelNumber, s.known) << s.level.dump();
        // The celebration grows in, stays a moment and removes itself.
        advance(LevelUP::kGrowSeconds + LevelUP::kStaySeconds + LevelUP::kFadeSeconds + 0.2);
        EXPECT_FALSE(node("LevelUP"));
    }
    EXPECT_EQ(gs->player.myProfile.LevelInfo.tlplvlNumber, 250);
}

}  // namespace
