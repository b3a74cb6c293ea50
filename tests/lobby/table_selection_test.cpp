// The dashboard's ways into a table, down to the join requests, and its menu buttons.
#include "lobby_fixture.h"
#include "net/login_reply.h"

namespace {

// Opens the dashboard for a signed-in player and lets the tests drive it by taps. Outgoing
// messages collect in sent, which the tests compare with the exact request.
class DashboardTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        build();
        Preloader::Inst->DisableLoader();
        gs->player.myProfile._id = "u42";
        gs->deployment.androidAppLink = "https://store.example.org/tonk";
        social->setLoggedIn(true);
        gs->OpenScreenUI("Dashboard");
        advance(1);
    }
    // Looks the popup up by name at each call, so it gives null once the popup is gone and a
    // pointer to an old one is not reused.
    std::shared_ptr<PlayerSelections> popup() { return node<PlayerSelections>("PlayerSelections"); }
    // Runs a list of taps: "@x" taps the dashboard button of command x, "#n" the stake n,
    // "=text" types into the join code, anything else the popup button of that command.
    void play(const std::vector<std::string>& steps) {
        for (const auto& s : steps) {
            if (s[0] == '@') {
                // The half second lets the popup finish opening; until then it ignores presses.
                tap(s.substr(1) + "Btn", DashboardUI::Inst);
                advance(0.5);
            } else if (s[0] == '#') {
                tap("Bet" + s.substr(1), popup().get());
            } else if (s[0] == '=') {
                popup()->privateTableCode->setText(s.substr(1));
            } else {
                auto p = popup();
                ASSERT_TRUE(p) << s;
                // The choice buttons are named after their command; the others are found by it.
                std::shared_ptr<engine::Button> b = p->findDescendant<engine::Button>("Btn" + s);
                // A std::function, so that the lambda can call itself through the captured name.
                // The walk does not stop at a match: of several shown buttons with the same
                // command, the last in tree order is tapped.
                std::function<void(const engine::NodePtr&)> find = [&](const engine::NodePtr& n) {
                    if (auto x = std::dynamic_pointer_cast<engine::Button>(n);
                        x && x->command() == s && x->activeInHierarchy())
                        b = x;
                    for (const auto& c : n->children()) find(c);
                };
                if (!b) find(p);
                ASSERT_TRUE(b) << "no shown button " << s;
                tap(b);
                advance(0.5);
            }
        }
    }
};

// The data expected for a free table: bv is the stake, ms the number of players, and manaa 51 or
// 81. Creating a private table is expected to send the same fields.
nlohmann::json join(int64_t bv, int ms, const std::string& mode, int manaa) {
    return {{"bv", bv}, {"ms", ms}, {"mode", mode}, {"manaa", manaa}, {"gameType", "freePlay"}, {"isdrink", 0}};
}

nlohmann::json chipJoin(int64_t bv, int ms, const std::string& mode, int manaa, int isdrink) {
    auto j = join(bv, ms, mode, manaa);
    j["gameType"] = "chipsPlay";
    j["isdrink"] = isdrink;
    return j;
}

// Each case opens the popup afresh, taps its way through, and must end with the popup closed, the
// dashboard usable, and one request or none.
TEST_F(DashboardTest, EveryTableSelectionPathSendsItsExactRequest) {
    struct Case {
        std::vector<std::string> steps;
        std::string en;  // "" when nothing may be sent
        nlohmann::json data;
    };
    // The number after # is an index into the stakes 10, 20, 50 and 100, so #2 gives bv 50;
    // playnow sends 1. Where both choices of a pair are tapped the last one counts: express,
    // normal, 4, 2 gives normal and ms 2. A join code is sent with its spaces as typed, and an
    // empty code closes the popup without a request.
    const Case cases[] = {
        {{"@FreePlay", "#2"}, "STAJ", join(50, 2, "normal", 51)},
        {{"@FreePlay", "playnow"}, "STAJ", join(1, 2, "normal", 51)},
        {{"@Premium", "4", "81", "express", "#0"}, "STAJ", chipJoin(10, 4, "express", 81, 0)},
        {{"@Premium", "express", "normal", "4", "2", "#3"}, "STAJ", chipJoin(100, 2, "normal", 51, 0)},
        {{"@Premium", "gifts", "#1"}, "STAJ", chipJoin(20, 2, "normal", 51, 1)},
        {{"@Premium", "gifts", "nogifts", "express", "#2"}, "STAJ", chipJoin(50, 2, "express", 51, 0)},
        {{"@Premium", "gifts", "playnow"}, "STAJ", chipJoin(1, 2, "normal", 51, 1)},
        // A gift chosen at a chip table is not carried into the next opening.
        {{"@Premium", "gifts", "close", "@Premium", "#0"}, "STAJ", chipJoin(10, 2, "normal", 51, 0)},
        {{"@FreePlay", "close"}, "", {}},
        {{"@private", "create", "4", "#1"}, "MPR", join(20, 4, "normal", 51)},
        {{"@private", "create", "playnow"}, "MPR", join(1, 2, "normal", 51)},
        {{"@private", "join", "= AB 12 ", "play"}, "JPR", {{"joinCode", " AB 12 "}}},
        {{"@private", "join", "play"}, "", {}},
        {{"@private", "cancel"}, "", {}},
        {{"@private", "join", "=XYZ", "cancel"}, "", {}},
    };
    for (const auto& c : cases) {
        sent.clear();
        play(c.steps);
        const std::string path = nlohmann::json(c.steps).dump();
        if (c.en.empty()) {
            EXPECT_TRUE(sent.empty()) << path;
        } else {
            ASSERT_EQ(sent.size(), 1u) << path;
            EXPECT_EQ(sent[0]["en"], c.en) << path;
            EXPECT_EQ(sent[0]["data"], c.data) << path;
        }
        advance(0.5);
        EXPECT_FALSE(popup()) << "popup still open after " << path;
        EXPECT_TRUE(DashboardUI::Inst->gameUIEventObj->interactable()) << path;
        // A join raises the overlay; the reply would lift it.
        push({{"en", "noop"}, {"status", "success"}});
    }
}

TEST_F(DashboardTest, ThePlayButtonsSetTheTableContextAndThePopupStartsWithoutGifts) {
    struct Case {
        std::string button;
        GameMODE mode;
        int gameType;
        bool selectionShown;
    };
    const Case cases[] = {{"FreePlay", GameMODE::Free, 0, true},
                          {"Premium", GameMODE::Premium, 1, true},
                          {"private", GameMODE::Private, 0, false}};
    for (const auto& c : cases) {
        // Odd values set beforehand show which fields a button resets: isDrink goes back to false
        // for each kind of table, while the stake becomes 1 just for FreePlay and stays 77 for the
        // others.
        gs->table.boot_amount = 77;
        gs->table.isDrink = true;
        tap(c.button + "Btn", DashboardUI::Inst);
        // The mode and the stake are already set by the click itself, before the popup has had
        // time to open.
        EXPECT_EQ(gs->table._gameMode, c.mode) << c.button;
        EXPECT_EQ(gs->table.boot_amount, c.button == "FreePlay" ? 1 : 77) << c.button;
        advance(0.5);
        auto p = popup();
        ASSERT_TRUE(p) << c.button;
        EXPECT_EQ(gs->table.gameType, c.gameType) << c.button;
        EXPECT_FALSE(gs->table.isDrink) << c.button;
        // A chip table offers the gift choice (none marked chosen yet); a free one says no chips move.
        EXPECT_EQ(p->giftChoice->activeSelf(), c.gameType != 0) << c.button;
        EXPECT_EQ(p->freeNote->activeSelf(), c.gameType == 0) << c.button;
        EXPECT_TRUE(p->_noGiftsCheck->activeSelf()) << c.button;
        EXPECT_FALSE(p->_giftsCheck->activeSelf()) << c.button;
        // Both panes exist at once and are switched by scale, 1 for the one in use and 0 for the
        // other. The private button starts on the private pane, the other two on the table
        // choices.
        EXPECT_FLOAT_EQ(p->popup->localScale().x, c.selectionShown ? 1 : 0) << c.button;
        EXPECT_FLOAT_EQ(p->privateTable->localScale().x, c.selectionShown ? 0 : 1) << c.button;
        // The dashboard under the popup does not react.
        EXPECT_FALSE(DashboardUI::Inst->gameUIEventObj->interactable());
        p->OnUIClick(c.selectionShown ? "close" : "cancel");
        advance(0.5);
    }
    // A name that is none of the three opens nothing.
    DashboardUI::Inst->OnDashboardPlayClick("tournament");
    advance(0.5);
    EXPECT_FALSE(popup());
}

TEST_F(DashboardTest, TheMarksShowExactlyOneOfEachPair) {
    tap("PremiumBtn", DashboardUI::Inst);
    advance(0.5);
    auto p = popup();
    const std::pair<engine::Ref<engine::Node>, engine::Ref<engine::Node>> pairs[] = {
        {p->_2Player, p->_4Player},
        {p->_51Check, p->_81Check},
        {p->normalMode, p->ExpressMode},
        {p->_giftsCheck, p->_noGiftsCheck}};
    // Several commands are repeated or undone on the way. Replaying them, 4 then 2 leaves two
    // players, 81 then 51 leaves 51, and normal then express leaves express, which the checks
    // after the loop expect.
    for (const auto& cmd : {"4", "81", "express", "gifts", "normal", "2", "nogifts", "81", "51", "express", "gifts"}) {
        p->OnUIClick(cmd);
        // The two marks of a pair have to differ after each command, so both on and both off fail
        // alike.
        for (const auto& [a, b] : pairs) EXPECT_NE(a->activeSelf(), b->activeSelf()) << cmd;
    }
    EXPECT_EQ(p->SelectedPlayer, 2);
    EXPECT_EQ(p->manaa, 51);
    EXPECT_EQ(p->mode, "express");
    EXPECT_TRUE(p->ExpressMode->activeSelf());
    EXPECT_TRUE(p->_giftsCheck->activeSelf());
}

TEST_F(DashboardTest, APressWhileThePopupOpensJoinsNothing) {
    tap("FreePlayBtn", DashboardUI::Inst);
    tap("Bet0", popup().get());  // the second click of a double click on the dashboard's button
    // The command is also given directly, so the guard has to sit in the popup's handler and not
    // just in the button.
    popup()->OnUIClick("playnow");
    EXPECT_TRUE(sent.empty());
    advance(0.5);
    tap("Bet0", popup().get());
    ASSERT_EQ(sentWith("STAJ").size(), 1u) << "once open, a stake joins";
}

TEST_F(DashboardTest, TheStakeAndPlayNowSayWhatTheyDoAtEachKindOfTable) {
    for (const char* button : {"FreePlay", "Premium"}) {
        tap(std::string(button) + "Btn", DashboardUI::Inst);
        advance(0.5);
        const bool free = std::string(button) == "FreePlay";
        // The search result is compared with free, so the phrase must appear at a free table and
        // must be absent at a chip table.
        EXPECT_EQ(popup()->stakeLabel->text().find("only sizes the pot") != std::string::npos, free) << button;
        EXPECT_EQ(popup()->playNowHint->text().find("free table") != std::string::npos, free) << button;
        popup()->OnUIClick("close");
        advance(0.5);
    }
}

TEST_F(DashboardTest, TheStakeButtonsShowTheStakeList) {
    tap("PremiumBtn", DashboardUI::Inst);
    advance(0.5);
    const char* shown[] = {"10", "20", "50", "100"};
    for (int i = 0; i < 4; ++i) {
        auto b = popup()->findDescendant<engine::Button>("Bet" + std::to_string(i));
        EXPECT_EQ(screens::buttonLabel(*b)->text(), shown[i]);
    }
}

TEST_F(DashboardTest, MenuButtonsSendTheirRequestsAndLogTheirEvents) {
    struct Case {
        std::string button;
        std::string en;
        nlohmann::json data;
        std::string event;
    };
    // An empty code means that the button sends no request. Each case is still expected to log
    // exactly one event.
    const Case cases[] = {
        {"buddies", "buddyList", nlohmann::json::object(), "BUDDIES"},
        {"profile", "MP", {{"uid", "u42"}}, "PROFILE"},
        {"setting", "", {}, "SETTING"},
        {"rules", "", {}, "RULES"},
        {"deposit", "", {}, "DEPOSIT"},
        {"withdraw", "", {}, "WITHDRAW"},
        {"rate", "", {}, "RATE"},
        {"freepoints", "", {}, "FREEPOINTS"},
        {"leaderboard", "LB", {{"type", "global"}}, "LEADERBOARD"},
    };
    for (const auto& c : cases) {
        sent.clear();
        social->events.clear();
        // The loader must be down beforehand, or the check that a request raises it would pass on
        // the previous button's.
        Preloader::Inst->DisableLoader();
        // The pop-up the previous button opened would take this tap.
        for (const char* popup : {"SettingUI", "HelpUI"})
            if (auto open = node(popup)) open->destroyImmediate();
        tap(c.button + "Btn", DashboardUI::Inst);
        if (c.en.empty()) {
            EXPECT_TRUE(sent.empty()) << c.button;
        } else {
            ASSERT_EQ(sent.size(), 1u) << c.button;
            EXPECT_EQ(sent[0]["en"], c.en);
            EXPECT_EQ(sent[0]["data"], c.data);
            EXPECT_TRUE(Preloader::Inst->isShowing()) << c.button;
        }
        ASSERT_EQ(social->events.size(), 1u) << c.button;
        EXPECT_EQ(social->events[0].first, c.event);
        EXPECT_TRUE(social->events[0].second.empty());
    }
    // Browser and toasts are not cleared inside the loop, so these totals also show that the store
    // page was opened just once and that two toasts came from the whole row of buttons.
    EXPECT_EQ(fakes.browser->opened, (std::vector<std::string>{"https://store.example.org/tonk"}));
    ASSERT_EQ(fakes.toast->shown.size(), 2u);
    EXPECT_EQ(fakes.toast->shown[0].text, "Opening the store page in your browser...");
    EXPECT_EQ(fakes.toast->shown[1].text, "No reward video is available right now. Please try again later.");
    EXPECT_EQ(fakes.toast->shown[1].durationCode, 3);

    social->events.clear();
    DashboardUI::Inst->OnDashboardBtnClick("leaderboard");
    ASSERT_EQ(social->events.size(), 1u);
    EXPECT_EQ(social->events[0].first, "LEADERBOARD");
}

TEST_F(DashboardTest, AReadyRewardedVideoIsShownInsteadOfTheToast) {
    ads->rewardedReady = true;
    tap("freepointsBtn", DashboardUI::Inst);
    EXPECT_EQ(ads->rewardedShown, 1);
    EXPECT_TRUE(fakes.toast->shown.empty());
}

TEST_F(DashboardTest, TheHeaderShowsTheServersChipsAndAnEscapedName) {
    gs->player.myProfile.userchips = 1234567;
    gs->player.myProfile.username = "<b>Bob</b>";
    gs->player.myProfile.profileUrl = "";
    DashboardUI::Inst->DashboardDataUI();
    EXPECT_EQ(DashboardUI::Inst->userChip->text(), "1.23M");
    // The tags must come out as text; read as markup they would vanish from plainText.
    EXPECT_EQ(DashboardUI::Inst->userName->plainText(), "<b>Bob</b>");
}

TEST_F(DashboardTest, PurchaseAndConversionMessages) {
    // Chips holds the total with the gift inside: 1500 less the bonus of 500 gives the 1,000 in
    // the main text, and the bonus gets its own line.
    auto [mainText, extraText] = DashboardUI::GiftPurchaseTexts({{"Chips", 1500}, {"inAppGiftBonus", 500}});
    EXPECT_EQ(mainText, "Congratulations, you got 1,000 chips and an extra gift.");
    EXPECT_EQ(extraText, "The gift adds 500 chips.");

    gs->player.myProfile.userdiamonds = 25;
    // Coins is the number of diamonds spent, so 25 less 10 leaves 15 in the profile.
    DashboardUI::Inst->ConvertionSuccess({{"Coins", 10}, {"Chips", 1000}});
    auto boxes = alerts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->Title->text(), "Success");
    EXPECT_EQ(boxes[0]->Msg->text(), "Congratulations, you converted 10 diamonds to 1,000 chips.");
    EXPECT_EQ(gs->player.myProfile.userdiamonds, 15);

    DashboardUI::Inst->AddChipPurchaseData({{"Chips", 25000}});
    EXPECT_EQ(alerts().back()->Msg->text(), "Congratulations, your purchase was successful. You got 25,000 chips.");
    DashboardUI::Inst->AddCoinPurchaseData({{"Coins", 40}});
    EXPECT_EQ(alerts().back()->Msg->text(), "Congratulations, your purchase was successful. You got 40 diamonds.");
}

TEST_F(DashboardTest, LeavingForTheTableFadesTheDashboardOut) {
    // At scale 0 the dashboard node still exists but is out of view; coming back must restore both
    // the state and the full alpha.
    gs->OpenScreenUI("Play");
    advance(0.5);
    EXPECT_EQ(DashboardUI::Inst->localScale().x, 0);
    gs->OpenScreenUI("Dashboard");
    advance(0.6);
    EXPECT_EQ(gs->player.currentState, UIState::Dashboard);
    EXPECT_FLOAT_EQ(DashboardUI::Inst->UI_->alpha(), 1);
}

}  // namespace

namespace {

// Uses LobbyTest as it is, since DashboardTest's SetUp would already have built the lobby before
// the script is set.
class LobbyScriptTest : public LobbyTest {};

TEST_F(LobbyScriptTest, PressesItsStepsOncePerSecondOnTheScreenThatTakesThem) {
    // The steps cross three screens: facebook on the login, FreePlay on the dashboard, and the
    // rest in the table popup.
    script = {"facebook", "FreePlay", "4", "express", "bet1"};
    build();
    // Registers the handling of the GL reply pushed below, with which the script gets past the
    // login.
    net::addLoginReplyCase(*dispatcher, *gs, reconnection, *gs);
    gs->OpenScreenUI("LoginUI");
    connected = true;
    advance(2.5);
    EXPECT_EQ(social->loginCalls, 0);  // the splash has only just let go
    advance(1);
    EXPECT_EQ(social->loginCalls, 1);
    ASSERT_EQ(sentWith("GL").size(), 1u);
    push({{"en", "GL"}, {"status", "success"}, {"data", {{"_id", "u1"}, {"Chips", 900}}}});
    // Four steps remain at one per second, so five seconds are enough to reach the stake.
    advance(5);
    auto staj = sentWith("STAJ");
    ASSERT_EQ(staj.size(), 1u);
    // The step bet1 is the stake at index 1, which is 20; manaa stays at 51 because no step
    // touches it.
    EXPECT_EQ(
        staj[0],
        (nlohmann::json{
            {"bv", 20}, {"ms", 4}, {"mode", "express"}, {"manaa", 51}, {"gameType", "freePlay"}, {"isdrink", 0}}));
}

}  // namespace
