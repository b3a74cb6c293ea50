// The round result: the title, the count of each loser's cards ending on the server's figure,
// the skipped seats, the countdown to the next round and the hand-over to the score sheet.
#include <gtest/gtest.h>

#include "results/result_screens.h"
#include "results/round_screen.h"
#include "results/winner_ui.h"
#include "tests/results/fake_table.h"
#include "tests/support/screen_world.h"

namespace {

using nlohmann::json;
using resultstest::FakeSeat;
using resultstest::FakeTable;

// Feeds round results as JSON to RoundScreen and WinnerUI at a table of fake seats, then moves the
// scene's clock by hand and reads labels, flags and the fake table's counters. One result starts
// two clocks: the count of the losers' cards, which ends in the hand-over to the table and the
// sheet, and the countdown to the next round, which runs on after it. A hand must be dealt before
// the result that counts it is opened. Times within a test add up, so a changed advance() shifts
// the checks after it.
class RoundScreenTest : public support::ScreenWorld {
protected:
    void SetUp() override {
        ScreenWorld::SetUp();
        gs->player.myProfile._id = "me";
        // The countdown lasts NRT less 2 seconds: 12 gives the 10 that the lines and timings below
        // are built on.
        gs->connection._config.NRT = 12;
        play = scene->root()->addChild<engine::Node>("Play").get();
        table = std::make_shared<FakeTable>();
        me = seat(*play, 0, "me", "Ada", true);
        bob = seat(*play, 1, "bob", "Bob", false);
        cy = seat(*play, 2, "cy", "Cy", false);
        // Both Inst pointers are read after this call and rely on it having set them. Seats may
        // still join later, as a fourth one does in the test of three full hands.
        results::buildResultScreens(*play, table);
        screen = RoundScreen::Inst;
        winner = WinnerUI::Inst;
        scene->tick(0);
    }

    // Also puts the seat in the table's list, where a result's entries look for it; an entry
    // without a seat is skipped.
    std::shared_ptr<FakeSeat> seat(engine::Node& play, int si, const std::string& id, const std::string& name,
                                   bool local) {
        auto s = std::make_shared<FakeSeat>(play, si, id, name, local);
        table->seatList.push_back(s);
        return s;
    }

    // The name field repeats the id in small letters while the seat is called "Bob", so "Bob wins
    // this round" shows the seat's name and not the entry's. The last element of points is this
    // round's figure. For no points pass json::array(), since an empty {} would make a null.
    static json entry(int si, const std::string& id, bool roundWinner, json points) {
        return {{"si", si}, {"_id", id},      {"un", id}, {"roundWinner", roundWinner}, {"points", std::move(points)},
                {"ps", 0},  {"inRound", "in"}};
    }

    void open(const json& data) { screen->show(data); }
    // Reads "0" until a seat is counted, then "= " and the running sum. The labels are weak
    // references, so the screen's nodes must be alive.
    std::string count() const { return screen->_player.lock()->userDeadwood.lock()->text(); }
    std::string titleLine() const { return screen->_player.lock()->userName.lock()->text(); }

    std::shared_ptr<FakeTable> table;
    std::shared_ptr<FakeSeat> me, bob, cy;
    // These three are borrowed: the scene's tree keeps the nodes, and the pointers are good for
    // one test.
    engine::Node* play = nullptr;
    RoundScreen* screen = nullptr;
    WinnerUI* winner = nullptr;
};

TEST_F(RoundScreenTest, TheCountAddsTheCardsThenEndsOnTheServersDeadwood) {
    bob->deal({5, 8, 10});
    open({{"pi", json::array({entry(0, "me", true, {0}), entry(1, "bob", false, {"25"})})}});
    EXPECT_TRUE(screen->isOpen);
    EXPECT_EQ(screen->localScale().x, 1);
    EXPECT_EQ(titleLine(), "You win this round");
    // The figure is known before any time passes, and is read from text as well as from a number.
    EXPECT_EQ(bob->playerRoundDeadwood(), 25);
    advance(0.55);
    EXPECT_EQ(count(), "= 0");
    EXPECT_EQ(screen->_player.lock()->seatName.lock()->text(), "Bob");
    advance(0.25);
    EXPECT_EQ(count(), "= 5");
    advance(0.38);
    EXPECT_EQ(count(), "= 23") << "all three cards arrived";
    EXPECT_EQ(bob->faceUp.size(), 3u);
    EXPECT_TRUE(bob->fan_->children().empty()) << "the cards left the seat for the screen";
    advance(0.1);
    EXPECT_EQ(count(), "= 25");
}

// Seats sit above the panel (over its banner); their cards fly inside the count's part of the
// panel only, never over the title or outside the panel.
TEST_F(RoundScreenTest, FlyingCardsStayInsideThePanelBelowTheTitle) {
    bob->deal({5, 8, 10});
    cy->deal({2, 3});
    open({{"pi", json::array({entry(0, "me", true, {0}), entry(1, "bob", false, {23}), entry(2, "cy", false, {5})})}});
    int seen = 0;
    // The last card lands at 1.8 s, well inside the 4 s that 200 frames of 0.02 s cover, so the
    // cap cuts off no flight.
    for (int frame = 0; frame < 200 && screen->counting(); ++frame) {
        advance(0.02);
        for (const auto& child : screen->children()) {
            // A flying card is a direct child of the screen, so its local position is in the
            // panel's own coordinates and the limit holds on both sides of 0.
            if (child->name() != "Card") continue;
            ++seen;
            const auto p = child->localPosition();
            EXPECT_LE(std::abs(p.x), 40.5f) << "frame " << frame;
            EXPECT_LE(std::abs(p.y), 40.5f) << "frame " << frame;
        }
    }
    // Without this the test would also pass if no card had been found under the screen.
    EXPECT_GT(seen, 0) << "the cards were seen in flight";
}

TEST_F(RoundScreenTest, AtAGlanceTheWinnerAndTheCountdownShowFromTheFirstMoment) {
    struct Case {
        const char* name;
        json pi;
        const char* title;
        bool winnerPicture;
    };
    const Case cases[] = {
        {"a winner", json::array({entry(0, "me", false, {7}), entry(1, "bob", true, {0})}), "Bob wins this round",
         true},
        {"no winner named", json::array({entry(0, "me", false, {7}), entry(1, "bob", false, {4})}), "Round over",
         false},
    };
    // Both cases use the same screen. The 12 s at the end of a pass outlast the 10 s countdown,
    // and the hand is dealt anew because the count takes the cards away.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        me->deal({3, 4});
        open({{"pi", c.pi}});
        auto row = screen->_player.lock();
        EXPECT_EQ(titleLine(), c.title);
        EXPECT_EQ(row->findDescendant<engine::Node>("WinnerFrame")->activeSelf(), c.winnerPicture);
        EXPECT_EQ(screen->waitingLbl.lock()->text(), "Next round in 10 seconds.");
        // Nothing of a seat's count shows before a seat is counted: no empty picture frame.
        auto counted = row->findDescendant<engine::Node>("Counted");
        EXPECT_FALSE(counted->activeSelf());
        advance(0.55);
        EXPECT_TRUE(counted->activeSelf());
        EXPECT_EQ(row->seatName.lock()->text(), "You");
        advance(12);
    }
}

TEST_F(RoundScreenTest, TheWinnerAndSeatsWithoutCardsAreSkipped) {
    me->deal({3, 4});  // the winner's cards are never counted
    open({{"pi", json::array({entry(0, "me", true, {0}), entry(1, "bob", false, {12}), entry(2, "cy", false, {9})})}});
    EXPECT_EQ(titleLine(), "You win this round");
    advance(0.6);
    EXPECT_EQ(count(), "0") << "nobody but the winner holds cards: no row is counted";
    EXPECT_EQ(me->fan_->childCount(), 2u);
    // With no loser's hand only the fixed waits remain, 0.5 s before and 2 s after the count. The
    // checks at 2.45 and 2.55 s stand on either side of that 2.5 s.
    advance(1.85);
    EXPECT_TRUE(screen->isOpen);
    EXPECT_EQ(table->winDeclared, 0);
    advance(0.1);
    EXPECT_FALSE(screen->isOpen) << "straight to the 2-second wait after 0.5 s";
    EXPECT_EQ(table->winDeclared, 1);
    EXPECT_EQ(winner->title.lock()->text(), "You win this round") << "the sheet got the round's result";
}

TEST_F(RoundScreenTest, TitleAndLoserTags) {
    bob->deal({2});
    // An inRound of "out" gives the seat its loser tag; an entry without the field counts as still
    // in.
    json out = entry(0, "me", false, {7});
    out["inRound"] = "out";
    json noFlag = entry(1, "bob", true, {0});
    noFlag.erase("inRound");
    open({{"pi", json::array({out, noFlag})}});
    EXPECT_EQ(titleLine(), "Bob wins this round");
    EXPECT_TRUE(me->loserTag);
    EXPECT_FALSE(bob->loserTag);
    ASSERT_EQ(screen->gameUsers.size(), 2u);
    EXPECT_EQ(screen->gameUsers.front().get(), bob.get()) << "the round's winner comes first";
    // wonIndex does not follow the new order: Bob stands first in gameUsers, at 0, but keeps the 1
    // of his seat and entry.
    EXPECT_EQ(screen->wonIndex, 1);
}

TEST_F(RoundScreenTest, TheCountdownRunsOnEveryLineAndClosesTheSheet) {
    open({{"pi", json::array({entry(0, "me", true, {0}), entry(1, "bob", false, {12})})}});
    EXPECT_EQ(table->touchesOn, 1);
    EXPECT_FALSE(winner->_isWinDecaler);
    advance(1.02);
    EXPECT_EQ(screen->waitingLbl.lock()->text(), "Next round in 9 seconds.");
    EXPECT_EQ(table->waitingLine, "Next round in 9 seconds.");
    EXPECT_TRUE(table->waitingActive);
    // At 4.02 s the count has been over since 2.5 s, as nobody holds cards. The fake table notes
    // the hand-over but opens nothing, so the test has to open the sheet itself.
    advance(3);
    EXPECT_EQ(winner->isShown(), false);
    winner->OpenScreen();  // the table opens it when the count ends (WinDeclare)
    EXPECT_EQ(winner->waitingLbl.lock()->text(), "Next round in 6 seconds.");
    // This is 9.92 s, with "second" in the singular. The next step reaches 10.02 s, where the
    // countdown's end empties the table's line and closes the sheet.
    advance(5.9);
    EXPECT_EQ(table->waitingLine, "Next round in 1 second.");
    EXPECT_TRUE(winner->isShown());
    advance(0.1);
    EXPECT_EQ(screen->waitingLbl.lock()->text(), "Next round in 0 seconds.");
    EXPECT_EQ(table->waitingLine, "");
    EXPECT_FALSE(table->waitingActive);
    EXPECT_FALSE(winner->isShown()) << "about 10 seconds after opening the sheet closes";
    advance(0.5);
    EXPECT_EQ(screen->localScale().x, 0);
}

TEST_F(RoundScreenTest, AFinalSheetIsNotOverwrittenByTheRoundResult) {
    bob->deal({4});
    json wd = {{"pi", json::array({entry(0, "me", true, {0}), entry(1, "bob", false, {101})})}};
    // "w" names the winner of the game, while roundWinner names the winner of the round.
    wd["pi"][0]["w"] = true;
    // The round's result starts the count and the final detail fills the sheet while it runs. With
    // one card the hand-over comes at 3.0 s; it normally writes the round's title, and here it
    // must leave the final one alone.
    open({{"pi", json::array({entry(0, "me", true, {0}), entry(1, "bob", false, {101})})}});
    winner->showButtons(true);
    winner->SetDetail(wd);
    EXPECT_EQ(winner->title.lock()->text(), "You Won this game");
    advance(3.5);
    EXPECT_EQ(table->winDeclared, 1);
    EXPECT_EQ(winner->title.lock()->text(), "You Won this game");
}

// The game's last round: no "new round" is promised, and the countdown's end leaves the final
// sheet up for the player's choice.
TEST_F(RoundScreenTest, TheLastRoundPromisesNoNewRoundAndKeepsTheFinalSheet) {
    bob->deal({4});
    open({{"pi", json::array({entry(0, "me", true, {0}), entry(1, "bob", false, {30})})}});
    winner->showButtons(true);  // "WD" follows the round's result
    advance(0.05);
    EXPECT_EQ(screen->waitingLbl.lock()->text(), "Game over") << "at once, not at the countdown's next second";
    advance(1);
    EXPECT_EQ(screen->waitingLbl.lock()->text(), "Game over");
    EXPECT_EQ(table->waitingLine.find("New round"), std::string::npos) << table->waitingLine;
    advance(3);
    winner->OpenScreen();  // the table opens it when the count ends (WinDeclare)
    // The clock goes from 4.05 to 13.05 s, past the 10 s at which a round's sheet would have
    // closed.
    advance(9);
    EXPECT_TRUE(winner->isShown()) << "the countdown's end does not close the final sheet";
    EXPECT_TRUE(winner->btnNext.lock()->activeInHierarchy());
}

// What the result may get wrong, and what the screen does about it.
TEST_F(RoundScreenTest, ResultsWithMissingOrOddFigures) {
    struct Case {
        const char* what;
        json bobEntry;
        int expected;
    };
    // The figure is the last element of points; with points empty it is deadwood; where neither
    // gives a number it is the sum of the cards, here 7 + 10 = 17.
    json noPoints = entry(1, "bob", false, json::array());
    json withDeadwood = noPoints;
    withDeadwood["deadwood"] = 31;
    json unreadable = entry(1, "bob", false, {"lots"});
    const Case cases[] = {
        {"empty points, no deadwood: the cards' own count", noPoints, 17},
        {"empty points: the entry's deadwood", withDeadwood, 31},
        {"a last element that is no number: the cards' own count", unreadable, 17},
        {"a number as text", entry(1, "bob", false, {3, "40"}), 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must start from exactly these two cards, as leftovers would raise the cards'
        // own count above 17.
        bob->fan_->destroyChildren();
        scene->tick(0);
        bob->deal({7, 10});
        open({{"pi", json::array({entry(0, "me", true, {0}), c.bobEntry})}});
        EXPECT_EQ(bob->playerRoundDeadwood(), c.expected);
        // Two cards land by 0.9 s and the figure comes at 1.0 s. The 2.5 s below then pass the
        // count's end at 3.2 s; the countdown is still running and is replaced by the next result.
        advance(1.2);
        EXPECT_EQ(count(), "= " + std::to_string(c.expected));
        advance(2.5);
    }
}

TEST_F(RoundScreenTest, EachRoundListsOnlyItsOwnSeats) {
    const json data = {
        {"pi", json::array({entry(0, "me", true, {0}), entry(1, "bob", false, {12}), entry(7, "gone", false, {3})})}};
    // One screen takes the same result three times: a list that was not emptied would hold 4
    // seats, then 6.
    for (int round = 0; round < 3; ++round) {
        open(data);
        EXPECT_EQ(screen->gameUsers.size(), 2u) << "round " << round << ": an entry with no seat is skipped";
        advance(12);
    }
}

TEST_F(RoundScreenTest, AResultWithoutARoundWinnerCountsEverySeat) {
    me->deal({1});
    bob->deal({2, 3});
    open({{"pi", json::array({entry(0, "me", false, {1}), entry(1, "bob", false, {5})})}});
    EXPECT_EQ(titleLine(), "Round over");
    // -1 stands for no winner. With nobody to leave out, the local seat is counted like the
    // others.
    EXPECT_EQ(screen->wonIndex, -1);
    advance(0.55);
    EXPECT_EQ(screen->_player.lock()->seatName.lock()->text(), "You");
    // At 2.55 s both hands are gone: the local card lands at 0.7 s, and Bob's follow at 1.2 and
    // 1.4 s.
    advance(2);
    EXPECT_TRUE(me->fan_->children().empty());
    EXPECT_TRUE(bob->fan_->children().empty());
}

TEST_F(RoundScreenTest, TwoWinnersTakeTheFirstOnly) {
    open({{"pi", json::array({entry(0, "me", false, {4}), entry(1, "bob", true, {0}), entry(2, "cy", true, {0})})}});
    EXPECT_EQ(screen->wonIndex, 1);
    EXPECT_EQ(titleLine(), "Bob wins this round");
}

TEST_F(RoundScreenTest, TheNamedHandsAreRevealedBeforeTheCount) {
    json e = entry(1, "bob", false, {9});
    e["cards"] = {"1-l-4", "2-k-5"};
    open({{"pi", json::array({entry(0, "me", true, {0}), e})}});
    // No time is advanced before this check, so the cards must be revealed within show() itself.
    EXPECT_EQ(bob->revealed, (std::vector<std::string>{"1-l-4", "2-k-5"}));
}

TEST_F(RoundScreenTest, ASecondResultReplacesTheFirstCountdown) {
    const json data = {{"pi", json::array({entry(0, "me", true, {0}), entry(1, "bob", false, {12})})}};
    open(data);
    advance(5.02);
    open(data);
    // Had the first countdown gone on, it would be at 6.02 s and writing "Next round in 4
    // seconds." to the same line.
    advance(1.0);
    EXPECT_EQ(table->waitingLine, "Next round in 9 seconds.");
    advance(3);
    EXPECT_EQ(table->waitingLine, "Next round in 6 seconds.");
}

TEST_F(RoundScreenTest, PayloadsWithoutPlayersShowAnEmptyRound) {
    // In turn: no "pi", a "pi" that is a number, an array in place of the object, and a list whose
    // items are not objects.
    for (const json& data : {json::object(), json{{"pi", 3}}, json::array(), json{{"pi", json::array({1, "x"})}}}) {
        open(data);
        EXPECT_TRUE(screen->gameUsers.empty());
        EXPECT_EQ(titleLine(), "Round over");
        advance(3);
    }
}

TEST(RoundScreenPace, ALongCountRunsFasterToLeaveTheSheetItsTime) {
    struct Case {
        const char* what;
        std::vector<size_t> hands;
        int countdown;
        float seconds, pace;
    };
    // countSeconds gives 2.5 s of fixed waits plus 0.2 s a card and 0.3 s a hand: 14 cards make
    // 2.5 + 2.8 + 0.3 = 5.6. countPace is a factor on those times and stays at 1 when the count
    // fits. A countdown of 10 s leaves the count 7, so 11.8 s shrink by 7 / 11.8, about 0.59; one
    // of 3 s leaves it 1.5. A factor of 0 makes the count take no time.
    const Case cases[] = {
        {"one full hand, NRT 12: its own pace", {14}, 10, 5.6f, 1},
        {"nobody to count", {}, 10, 2.5f, 1},
        {"exactly 3 s left for the sheet", {6, 6, 6}, 10, 7.0f, 1},
        {"three full hands, NRT 12: 7 s of the 10", {14, 14, 14}, 10, 11.8f, 7 / 11.8f},
        {"one full hand, NRT 5: half of the 3 s", {14}, 3, 5.6f, 1.5f / 5.6f},
        {"NRT 2 or less: no time at all", {3}, 0, 3.4f, 0},
        {"a countdown below zero counts as none", {3}, -1, 3.4f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const float seconds = RoundScreen::countSeconds(c.hands);
        EXPECT_NEAR(seconds, c.seconds, 1e-4);
        EXPECT_NEAR(RoundScreen::countPace(seconds, c.countdown), c.pace, 1e-4);
    }
}

TEST_F(RoundScreenTest, ThreeFullHandsAreCountedInTimeToReadTheSheet) {
    auto dee = seat(*play, 3, "dee", "Dee", false);
    // The running sum moves in tens, so it cannot read 99 by itself: that figure has to come from
    // the server.
    const std::vector<int> hand(14, 10);  // 140 on the cards, 99 from the server
    for (auto* s : {bob.get(), cy.get(), dee.get()}) s->deal(hand);
    open({{"pi", json::array({entry(0, "me", true, {0}), entry(1, "bob", false, {99}), entry(2, "cy", false, {99}),
                              entry(3, "dee", false, {99})})}});
    // Seven of the countdown's ten seconds; every seat still ends on the server's figure.
    const float pace = 7 / 11.8f;
    // The wait of 0.5 s, three hands with 0.1 s before each figure and two pauses of 0.2 s between
    // seats make 9.6 s, or about 5.69 s at this pace. The remaining 2.2 of the 11.8 s follow the
    // last figure.
    const double lastFigure = (0.5 + 3 * (14 * 0.2 + 0.1) + 2 * 0.2) * pace;
    advance(lastFigure - 0.3);
    EXPECT_EQ(screen->_player.lock()->seatName.lock()->text(), "Dee");
    EXPECT_NE(count(), "= 99") << "still counting the cards";
    advance(0.35);
    EXPECT_EQ(count(), "= 99");
    advance(0.3);
    EXPECT_EQ(count(), "= 99") << "no card lands after the figure";
    EXPECT_EQ(table->winDeclared, 0);
    // The steps so far end 0.35 s after the last figure, so this one brings the clock to 7 s.
    advance(7 - lastFigure - 0.35);
    EXPECT_EQ(table->winDeclared, 1) << "the sheet opens at 7 s";
    winner->OpenScreen();  // as the table does
    advance(2.9);
    EXPECT_TRUE(winner->isShown());
    advance(0.15);
    EXPECT_FALSE(winner->isShown()) << "the countdown closes it at 10 s";
}

TEST_F(RoundScreenTest, TheNextRoundEndsTheResultAtOnce) {
    bob->deal({5, 8, 10});
    open({{"pi", json::array({entry(0, "me", true, {0}), entry(1, "bob", false, {25})})}});
    advance(0.8);  // counting Bob's cards
    // In the middle of Bob's cards, endNow() does at once what the count's end would have done at
    // 3.4 s: it fills the sheet, declares the win once and closes the screen.
    screen->endNow();
    EXPECT_EQ(table->winDeclared, 1) << "the table is cleared now";
    EXPECT_EQ(winner->title.lock()->text(), "You win this round") << "the sheet has the result";
    EXPECT_FALSE(screen->isOpen);
    // A result countdown still running would write its own seconds over this line and empty it at
    // the end.
    table->SetCountDownWaitLbl("The game starts in 5 seconds.", true);  // the next round's countdown
    advance(12);
    EXPECT_EQ(table->winDeclared, 1) << "nothing of the count runs on over the next round";
    EXPECT_EQ(table->waitingLine, "The game starts in 5 seconds.");
    EXPECT_TRUE(table->waitingActive);
    EXPECT_EQ(screen->localScale().x, 0);

    // After the count's own end, the next round only stops the countdown.
    open({{"pi", json::array({entry(0, "me", true, {0}), entry(1, "bob", false, {25})})}});
    // Nothing is dealt before this second result, and a count without hands takes 2.5 s, so it
    // hands over by itself within the 3 s.
    advance(3);
    EXPECT_EQ(table->winDeclared, 2);
    // The hand-over is done, so a second declaration here would clear the table twice for one
    // round.
    screen->endNow();
    EXPECT_EQ(table->winDeclared, 2);
    table->SetCountDownWaitLbl("The game starts in 5 seconds.", true);
    advance(10);
    EXPECT_EQ(table->waitingLine, "The game starts in 5 seconds.");
}

TEST_F(RoundScreenTest, TheNextRoundLeavesOnlyTheGamesFinalSheetUp) {
    for (bool final : {false, true}) {
        SCOPED_TRACE(final ? "the game's final sheet" : "a round's sheet");
        bob->deal({5, 8, 10});
        open({{"pi", json::array({entry(0, "me", true, {0}), entry(1, "bob", false, {25})})}});
        if (final) winner->showButtons(true);  // "WD" came during the count
        advance(0.8);
        // Both kinds of sheet are showing when endNow() comes; the final flag set by
        // showButtons(true) decides which one stays.
        winner->OpenScreen();  // as the table does when the count hands over
        screen->endNow();
        EXPECT_EQ(winner->isShown(), final);
        advance(12);
        EXPECT_EQ(winner->isShown(), final) << "no countdown closes it later either";
        // The two passes share one sheet, so it is closed and its final flag taken back before the
        // next.
        winner->closeScreen();
        winner->showButtons(false);
    }
}

TEST_F(RoundScreenTest, LeavingTheTableStopsTheResultWithoutTheSheet) {
    bob->deal({5, 8, 10});
    open({{"pi", json::array({entry(0, "me", true, {0}), entry(1, "bob", false, {25})})}});
    advance(0.8);
    // Unlike endNow(), stop() drops the count with no hand-over. The 12 s below outlast both the
    // count of 3.4 s and the countdown of 10 s, so a late declaration or line would be noticed.
    screen->stop();
    table->SetCountDownWaitLbl("", false);
    advance(12);
    EXPECT_EQ(table->winDeclared, 0);
    EXPECT_EQ(table->waitingLine, "");
    EXPECT_FALSE(screen->isOpen);
    EXPECT_EQ(screen->localScale().x, 0);
}

}  // namespace
