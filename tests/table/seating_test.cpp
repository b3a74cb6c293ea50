// Seating around the local player, the table's labels, the count-down and the back button's
// lock, leaving, and the options.
#include "table_fixture.h"

#include "engine/log.h"
#include "screens/alert_ui.h"
#include "table/table_layout.h"

namespace tabletest {
namespace {

// At four seats the position index is the distance round the table from the local seat, (other -
// mine + 4) % 4: with the local player on 2, seat 3 gets 1, seat 0 gets 2 and seat 1 gets 3. Two
// seats are a case of their own, since the opponent gets 2 and not 1.
TEST_F(TableTest, TheSnapshotOpensTheTableAndSeatsEveryoneAroundTheLocalPlayer) {
    struct Case {
        int seats, mine;
        std::vector<int> others;
        std::vector<int> positions;  // position index of each other seat, in order
    };
    const Case cases[] = {
        {2, 0, {1}, {2}},
        {2, 1, {0}, {2}},  // the single opponent always sits across
        {4, 0, {1, 2, 3}, {1, 2, 3}},
        {4, 2, {3, 0, 1}, {1, 2, 3}},
        {4, 3, {0, 1}, {1, 2}},
    };
    // The cases share one fixture, so each snapshot has to replace the table before it. The last
    // case shows this: it expects three seats after a table of four.
    for (const auto& c : cases) {
        seat(c.seats, c.mine, c.others);
        SCOPED_TRACE("seats " + std::to_string(c.seats) + ", mine " + std::to_string(c.mine));
        EXPECT_EQ(gs().player.currentState, UIState::Play);
        EXPECT_EQ(gs().table.maxPlayer, c.seats);
        EXPECT_EQ(gs().player.myProfile.si, c.mine);
        ASSERT_EQ(play().seatCount(), 1 + static_cast<int>(c.others.size()));
        auto me = play().localSeat();
        ASSERT_TRUE(me);
        EXPECT_EQ(me->posSeatIndex, 0);
        EXPECT_EQ(me->localPosition().xy(), table::layout::kSeat[0]);
        // Only the local seat has the hand as its card parent; the loop below checks that the
        // other seats do not.
        EXPECT_EQ(me->tmpCardParent.get(), play().hand.get());
        for (size_t i = 0; i < c.others.size(); ++i) {
            auto other = seatAt(c.others[i]);
            ASSERT_TRUE(other);
            EXPECT_EQ(other->posSeatIndex, c.positions[i]);
            EXPECT_EQ(other->localPosition().xy(), table::layout::kSeat[c.positions[i]]);
            EXPECT_NE(other->tmpCardParent.get(), play().hand.get());
        }
    }
}

TEST_F(TableTest, TheSnapshotSetsTheTableContextAndTheLabels) {
    // "pv" becomes the pot's text and "manaa" the layoffValue; 80 and 81 differ so that a mix-up
    // of the two would show. The table id and the boot of 20 are not given here and come from the
    // fixture.
    seat(4, 0, {1}, {{"_ip", 1}, {"joinCode", "AB12CD"}, {"mode", "express"}, {"pv", 80}, {"manaa", 81}});
    EXPECT_EQ(gs().table._gameMode, GameMODE::Premium);
    EXPECT_EQ(gs().table._tbid, "t1");
    EXPECT_EQ(gs().table.layoffValue, 81);
    EXPECT_EQ(gs().table.boot_amount, 20);
    EXPECT_TRUE(play().isPrivate);
    EXPECT_EQ(play().privateTableText->text(), "AB12CD");
    EXPECT_EQ(play().modeText->text(), "EXPRESS");
    EXPECT_EQ(play().potAmountTxt->text(), "80");
    EXPECT_TRUE(app.isVisible("InviteBtn"));
    EXPECT_EQ(waitingText(), "Waiting for friends.");
    EXPECT_TRUE(play().privateInfoObj->activeSelf());

    // Without "ms" the table has two seats; "freePlay" is a free table with no pot shown.
    json gt = snapshot(2, 0, {1}, {{"gameType", "freePlay"}});
    // The table before had four seats, so the 2 expected below cannot be left over from it.
    gt.erase("ms");
    send("GT", gt);
    app.advance(0.6);
    EXPECT_EQ(gs().table.maxPlayer, 2);
    EXPECT_EQ(gs().table._gameMode, GameMODE::Free);
    EXPECT_FALSE(play().potAmount->activeSelf());
    // Nothing private is asked for in the second snapshot, so the flag, the info box and the
    // invite button must all be cleared again.
    EXPECT_FALSE(play().isPrivate);
    EXPECT_EQ(waitingText(), "Looking for a player...");
    EXPECT_FALSE(play().privateInfoObj->activeSelf());
    EXPECT_FALSE(app.isVisible("InviteBtn"));
}

TEST_F(TableTest, ASeatNumberTheTableDoesNotHaveSeatsNobodyAndSaysSo) {
    std::vector<std::string> warnings;
    // The sink refers to the local vector, so it has to be taken out before the test returns. That
    // happens ahead of the first ASSERT, whose failure would leave the function early.
    engine::Log::setSink([&](engine::LogLevel level, std::string_view m) {
        if (level == engine::LogLevel::Warning) warnings.emplace_back(m);
    });
    seat(4, 0, {1});
    // A table of four has seats 0 to 3, so these are the first number past the end, one well past
    // it and one below zero.
    const std::pair<const char*, int> strangers[] = {{"x4", 4}, {"x9", 9}, {"xm", -1}};
    for (auto [id, si] : strangers) send("JT", playerInfo(id, si));
    seat(2, 1, {});
    send("JT", playerInfo("far", 5));  // at two seats any other number would sit across
    engine::Log::setSink(nullptr);
    EXPECT_EQ(play().seatCount(), 1);
    EXPECT_FALSE(play().seatWithId("far"));
    // Three strangers and "far" make four warnings in the order of the joins, so index 0 belongs
    // to "x4" and index 3 to "far". A warning from an ordinary seating would break the count.
    ASSERT_EQ(warnings.size(), 4u);
    EXPECT_NE(warnings[0].find("seat 4 of \"x4\" has no place at a table of 4"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[3].find("seat 5 of \"far\""), std::string::npos) << warnings[3];
    // The table goes on: a proper seat number still seats.
    send("JT", playerInfo("p0", 0));
    EXPECT_EQ(play().seatCount(), 2);
}

TEST_F(TableTest, AJoinSeatsThePlayerOnceAndALeaveRemovesTheSeat) {
    seat(4, 0, {});
    send("JT", playerInfo("p1", 1));
    send("JT", playerInfo("p1", 1));  // repeated: ignored
    send("JT", playerInfo("p3", 3, "PPC"));
    EXPECT_EQ(play().seatCount(), 3);
    EXPECT_FALSE(seatAt(1)->isActive);
    EXPECT_TRUE(seatAt(3)->isActive);
    EXPECT_EQ(seatAt(1)->_playerBG->alpha(), 0.5f);

    json noStatus = playerInfo("p2", 2);
    noStatus.erase("s");
    send("JT", noStatus);  // a join without "s" is dropped
    EXPECT_EQ(play().seatCount(), 3);

    send("LT", {{"uid", "p3"}, {"ap", 2}});
    app.frame();
    EXPECT_EQ(play().seatCount(), 2);
    EXPECT_FALSE(seatAt(3));
    EXPECT_EQ(gs().table.activePlayer, 2);
    EXPECT_EQ(waitingText(), "Need at least 4 players to start a new game.");
    EXPECT_EQ(gs().player.currentState, UIState::Play);

    // The same message with the local player's own id closes the table, where p3's leaving kept
    // the player in it.
    send("LT", {{"uid", "me"}});
    app.advance(0.5);
    EXPECT_EQ(gs().player.currentState, UIState::Dashboard);
    EXPECT_EQ(play().seatCount(), 0);
}

TEST_F(TableTest, TheCountDownNamesTheSecondsAndLocksLeavingForTheLastThree) {
    seat(2, 0, {1});
    send("RTS", json::object());
    std::vector<std::string> texts;
    std::vector<bool> locked;
    // Each pass reads the label and the lock before moving on a second, so the samples fall at 0,
    // 1, 2, 3 and 4 seconds, and the lock first shows in the one at 2 seconds.
    for (int i = 0; i < 5; ++i) {
        texts.push_back(waitingText());
        locked.push_back(!play().backBtn->interactable());
        app.advance(1);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"The game starts in 5 seconds.", "The game starts in 4 seconds.",
                                               "The game starts in 3 seconds.", "The game starts in 2 seconds.",
                                               "The game starts in 1 second."}));
    EXPECT_EQ(locked, (std::vector<bool>{false, false, true, true, true}));
    EXPECT_FALSE(waitingShown());
    app.advance(2);
    // The lock outlasts the count-down: it still holds 7 seconds after the start and is gone at
    // 8.1.
    EXPECT_FALSE(play().backBtn->interactable());
    app.advance(1.1);
    EXPECT_TRUE(play().backBtn->interactable());
    EXPECT_EQ(waitingText(), "Waiting for the next round...");
    EXPECT_FALSE(waitingShown());
}

TEST_F(TableTest, TheCountDownFallsBackToWaitingWhenTheOpponentLeaves) {
    seat(2, 0, {1});
    send("RTS", json::object());
    // At 2.5 seconds the lock is on. If the count-down ran on, a second later the label would read
    // 2 seconds and the button would still be locked, so the checks below fail unless the leave
    // stops it.
    app.advance(2.5);
    EXPECT_FALSE(play().backBtn->interactable());
    send("LT", {{"uid", "p1"}});
    app.advance(1);
    EXPECT_EQ(waitingText(), "Looking for a player...");
    EXPECT_TRUE(waitingShown());
    EXPECT_TRUE(play().backBtn->interactable());
}

TEST_F(TableTest, TheBackButtonAsksBeforeLeavingAndTheExitSendsTheLeave) {
    seat(2, 0, {1});
    ASSERT_TRUE(app.tap("BackBtn"));
    app.advance(1);
    auto alert = app.find<AlertUI>("AlertUI");
    ASSERT_TRUE(alert);
    // The full path of the button tapped below relies on this parent.
    EXPECT_EQ(alert->parent(), PlayUI::Inst);
    EXPECT_EQ(alert->Title->text(), "Leave table");
    EXPECT_EQ(alert->Msg->text(), "Do you want to leave this table?");
    ASSERT_TRUE(app.tap("PlayUI/AlertUI/Rect/Button0"));
    // A count of one also rules out a leave already sent by the tap on the back button.
    EXPECT_EQ(app.server().requests("LT").size(), 1u);
}

TEST_F(TableTest, TableOptionsSendTheirRequests) {
    seat(2, 0, {1}, {{"_ip", 1}, {"joinCode", "ZX9Q2W"}});
    play().OnPlayingOptionClick("invite");
    play().OnPlayingOptionClick("chat");
    play().OnPlayingOptionClick("copytext");
    play().OnPlayingOptionClick("nothing");
    app.frame();
    // The whole list is compared: "copytext" only fills the clipboard and an unknown option does
    // nothing, so four clicks leave two requests.
    EXPECT_EQ(app.server().requestCodes(), (std::vector<std::string>{"buddyList", "chatHistory"}));
    EXPECT_EQ(app.server().requests("chatHistory")[0], (json{{"lastId", ""}}));
    EXPECT_EQ(app.platform().clipboard->contents, "ZX9Q2W");
    // The chat panel, once it holds messages, opens without asking the server.
    play().openChatIfLoaded = [] { return true; };
    play().OnPlayingOptionClick("chat");
    EXPECT_EQ(app.server().requests("chatHistory").size(), 1u);
}

}  // namespace
}  // namespace tabletest
