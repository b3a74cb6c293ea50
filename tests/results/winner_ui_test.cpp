// The score sheet: rows and columns, titles for a round and for a game, chips at a premium
// table, and its two buttons.
#include <gtest/gtest.h>

#include "results/result_screens.h"
#include "results/winner_ui.h"
#include "tests/results/fake_table.h"
#include "tests/support/screen_world.h"

namespace {

using nlohmann::json;
using resultstest::FakeSeat;
using resultstest::FakeTable;

// Fills the score sheet straight from JSON details, without going through a round's count, and
// reads back its rows, header, title and buttons. SetDetail() rebuilds the rows and picks the
// title, showButtons() turns a round's sheet into the game's final one and back, and OpenScreen()
// makes it visible. The final titles are read after showButtons(true) and then SetDetail(), in
// that order. Taps and the scene's clock drive the closing of the sheet.
class WinnerUITest : public support::ScreenWorld {
protected:
    void SetUp() override {
        ScreenWorld::SetUp();
        gs->player.myProfile._id = "me";
        auto play = scene->root()->addChild<engine::Node>("Play");
        table = std::make_shared<FakeTable>();
        // Seat 0 is the local one and also has the profile's id, so both ways of telling who is
        // "You" agree.
        for (auto [si, id, name] : {std::tuple{0, "me", "Ada"}, {1, "bob", "Bob"}, {2, "cy", "Cy"}}) {
            auto s = std::make_shared<FakeSeat>(*play, si, id, name, si == 0);
            table->seatList.push_back(s);
        }
        results::buildResultScreens(*play, table);
        sheet = WinnerUI::Inst;
        scene->tick(0);
    }

    // points has one figure for each hand, in order of play. The total is given beside them, and
    // the tests keep it equal to their sum, as in 0 + 12 + 5 + 0 = 17.
    static json player(const std::string& id, const std::string& name, json points, int total) {
        return {{"_id", id}, {"un", name}, {"pp", ""}, {"points", std::move(points)}, {"ps", total}};
    }
    // The hands come first in rows() and the total is the last row; the header is not among them.
    // Columns follow the order of the players in "pi".
    std::string cell(size_t row, int column) const {
        return sheet->rows()[row]->txt[static_cast<size_t>(column)].lock()->text();
    }
    // The cell around the text is what gets switched off, so the text's parent is asked.
    // activeSelf() ignores the nodes above, which lets this work on a sheet that was not opened.
    bool columnShown(const WinPlayerRend& row, int column) const {
        return row.txt[static_cast<size_t>(column)].lock()->parent()->activeSelf();
    }
    std::string titleLine() const { return sheet->title.lock()->text(); }

    std::shared_ptr<FakeTable> table;
    WinnerUI* sheet = nullptr;
};

TEST_F(WinnerUITest, ThreePlayersAfterFourHands) {
    json bob = player("bob", "Bob", {10, 0, 22, 31}, 63);
    bob["roundWinner"] = false;
    json cy = player("cy", "Cy", {"14", 9, 0, 40}, 63);
    json me = player("me", "Ada", {0, 12, 5, 0}, 17);
    me["roundWinner"] = true;
    // The local player comes last in "pi" and so takes column 2 as "You"; the sheet does not move
    // that column to the front.
    sheet->SetDetail({{"pi", json::array({bob, cy, me})}});
    auto rows = sheet->rows();
    ASSERT_EQ(rows.size(), 5u);
    for (size_t h = 0; h < 4; ++h) EXPECT_EQ(rows[h]->handsText.lock()->text(), std::to_string(h + 1));
    EXPECT_EQ(rows[4]->handsText.lock()->text(), "Total");
    auto header = sheet->header.lock();
    EXPECT_EQ(header->txt[0].lock()->text(), "Bob");
    EXPECT_EQ(header->txt[2].lock()->text(), "You");
    for (auto* row : {header.get(), rows[0].get(), rows[4].get()}) {
        for (int c = 0; c < 3; ++c) EXPECT_TRUE(columnShown(*row, c));
        EXPECT_FALSE(columnShown(*row, 3));
    }
    EXPECT_EQ(cell(0, 1), "14") << "a string's quotes do not show";
    EXPECT_EQ(cell(2, 0), "22");
    EXPECT_EQ(cell(4, 2), "17");
    EXPECT_EQ(titleLine(), "You win this round");
    // A new result rebuilds the sheet instead of adding to it.
    sheet->SetDetail({{"pi", json::array({bob, cy})}});
    scene->tick(0);
    // Four hands and the total again make 5. Ten children in the container would mean that the old
    // rows had stayed beside the new ones.
    EXPECT_EQ(sheet->rows().size(), 5u);
    EXPECT_EQ(sheet->container.lock()->childCount(), 5u);
}

TEST_F(WinnerUITest, TheGamesWinnerTitlesTheSheetByTableKind) {
    struct Case {
        GameMODE mode;
        const char* title;
        int64_t localChips;
    };
    for (const auto& c :
         {Case{GameMODE::Premium, "You Won 500 Chips", 500}, Case{GameMODE::Free, "You Won this game", 0},
          Case{GameMODE::Private, "You Won this game", 0}}) {
        SCOPED_TRACE(c.title);
        gs->table._gameMode = c.mode;
        auto local = std::static_pointer_cast<FakeSeat>(table->seatList[0]);
        // The cases share this seat: without the reset, the 500 of the premium table would still
        // be there at the free one, where 0 is expected.
        local->chips = 0;
        json me = player("me", "Ada", {0}, 0);
        me["w"] = true;
        // The chips are sent in all three modes, but only the premium table puts them in the title
        // and on the seat.
        me["winningChips"] = 500;
        sheet->showButtons(true);
        sheet->SetDetail({{"pi", json::array({player("bob", "Bob", {101}, 101), me})}});
        EXPECT_EQ(titleLine(), c.title);
        EXPECT_EQ(local->chips, c.localChips);
    }
    // Another player's win names the player.
    gs->table._gameMode = GameMODE::Premium;
    json bob = player("bob", "Bob", {0}, 0);
    bob["w"] = true;
    bob["winningChips"] = 40;
    sheet->SetDetail({{"pi", json::array({bob})}});
    EXPECT_EQ(titleLine(), "Bob Won 40 Chips");
    EXPECT_EQ(std::static_pointer_cast<FakeSeat>(table->seatList[1])->chips, 40);
}

TEST_F(WinnerUITest, AnEntryWithoutItsOwnIdIsNamedFromItsUi) {
    // The seat with this id is called "Cy", so "Cyrus" can only come from the entry's "ui" part.
    json e = {{"ui", {{"_id", "cy"}, {"un", "Cyrus"}, {"pp", ""}}}, {"points", {3}}, {"ps", 3}, {"roundWinner", true}};
    sheet->SetDetail({{"pi", json::array({e})}});
    EXPECT_EQ(sheet->header.lock()->txt[0].lock()->text(), "Cyrus");
    EXPECT_EQ(titleLine(), "Cyrus wins this round");
}

TEST_F(WinnerUITest, APlayerWithMoreHandsThanTheFirstLosesNone) {
    sheet->SetDetail({{"pi", json::array({player("bob", "Bob", {4}, 4), player("cy", "Cy", {1, 2, 3}, 6)})}});
    // The longest list sets the number of rows: Cy's three hands and the total make 4, though Bob
    // comes first with one hand. His missing hands show "-".
    ASSERT_EQ(sheet->rows().size(), 4u);
    EXPECT_EQ(cell(2, 1), "3");
    EXPECT_EQ(cell(1, 0), "-");
    EXPECT_EQ(cell(3, 1), "6");
}

TEST_F(WinnerUITest, NoWinnerAtAll) {
    sheet->SetDetail({{"pi", json::array({player("bob", "Bob", {4}, 4)})}});
    EXPECT_EQ(titleLine(), "Round over");
    // The same detail is given again after the switch: without a winner, the final flag alone
    // turns "Round over" into "Game over".
    sheet->showButtons(true);
    sheet->SetDetail({{"pi", json::array({player("bob", "Bob", {4}, 4)})}});
    EXPECT_EQ(titleLine(), "Game over");
    sheet->SetDetail(json::object());
    EXPECT_EQ(sheet->rows().size(), 1u) << "only the total row";
}

TEST_F(WinnerUITest, ButtonsOnlyAtTheEndOfTheGame) {
    sheet->OpenScreen();
    EXPECT_FALSE(sheet->btnNext.lock()->activeSelf());
    EXPECT_TRUE(sheet->waitingLbl.lock()->activeSelf());
    // The buttons and the waiting line exclude each other, and the swap also works on a sheet that
    // is already open.
    sheet->showButtons(true);
    EXPECT_TRUE(sheet->_isWinDecaler);
    EXPECT_TRUE(sheet->btnNext.lock()->activeSelf());
    EXPECT_TRUE(sheet->btnExit.lock()->activeSelf());
    EXPECT_FALSE(sheet->waitingLbl.lock()->activeSelf());
}

TEST_F(WinnerUITest, PlayAgainClosesTheSheetAndSendsNothing) {
    sheet->showButtons(true);
    sheet->OpenScreen();
    tap(sheet->btnNext.lock());
    EXPECT_FALSE(sheet->isShown());
    EXPECT_FALSE(sheet->_isWinDecaler);
    // Playing again sets the pot to "0", whereas it reads "500" after leaving, in the last test.
    EXPECT_EQ(table->pot, "0");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(audio.played(), (std::vector<int>{0}));
}

// The next game's countdown: a round's sheet closes at once; the final one shows the seconds and
// closes when they run out, or earlier when the player chooses, and is not closed again then.
TEST_F(WinnerUITest, TheFinalSheetWaitsForTheNextGamesCountdown) {
    sheet->OpenScreen();
    // No time passes before the check, so a round's sheet has to close within this call.
    sheet->countDownToNextGame(5);
    EXPECT_FALSE(sheet->isShown()) << "a round's sheet";

    sheet->showButtons(true);
    sheet->OpenScreen();
    sheet->countDownToNextGame(5);
    auto line = sheet->nextGameLbl.lock();
    EXPECT_TRUE(line->activeInHierarchy());
    EXPECT_EQ(line->text(), "Next game starts in 5 seconds");
    // At 4.05 s the last second is showing. One second later the countdown has closed the sheet
    // and cleared its final flag, as the button would.
    advance(4.05);
    EXPECT_TRUE(sheet->isShown());
    EXPECT_TRUE(sheet->btnExit.lock()->activeInHierarchy());
    EXPECT_EQ(line->text(), "Next game starts in 1 second");
    advance(1);
    EXPECT_FALSE(sheet->isShown());
    EXPECT_FALSE(sheet->_isWinDecaler);

    sheet->showButtons(true);
    sheet->OpenScreen();
    sheet->countDownToNextGame(5);
    // The player chooses at 2 s. The sheet opened again is then watched until 6 s, past the 5 s at
    // which the old countdown would have closed it.
    advance(2);
    tap(sheet->btnNext.lock());
    EXPECT_FALSE(sheet->isShown());
    sheet->OpenScreen();  // the next round's sheet, say
    advance(4);
    EXPECT_TRUE(sheet->isShown()) << "the finished countdown closes nothing later";
}

// Two, three or four players: the label and the shown columns stand in the middle of the sheet.
TEST_F(WinnerUITest, TheColumnsStandInTheMiddleWhateverTheirNumber) {
    const json all[] = {player("me", "Ada", {1}, 1), player("bob", "Bob", {2}, 2), player("cy", "Cy", {3}, 3),
                        player("dee", "Dee", {4}, 4)};
    // One sheet goes from two players to four, so columns hidden at first have to come back and
    // the row has to be centred anew.
    for (int count = 2; count <= 4; ++count) {
        SCOPED_TRACE(count);
        json pi = json::array();
        for (int c = 0; c < count; ++c) pi.push_back(all[c]);
        sheet->SetDetail({{"pi", pi}});
        for (const auto& row : sheet->rows()) {
            const auto label = row->handsText.lock();
            // Positions are taken as centres, so half a width leads to the outer edge: the label's
            // left one here, and below the right one of column count - 1, the last shown.
            const float left = label->localPosition().x - label->size().x / 2;
            const auto last = row->txt[static_cast<size_t>(count - 1)].lock()->parent();
            const float right = last->localPosition().x + last->size().x / 2;
            // With the middle at 0, equal distances cancel out: edges at -200 and 200 add up to 0.
            EXPECT_NEAR(left + right, 0, 0.5f) << "left " << left << ", right " << right;
        }
    }
}

TEST_F(WinnerUITest, LeaveSendsOneLeaveRequest) {
    sheet->showButtons(true);
    sheet->OpenScreen();
    tap(sheet->btnExit.lock());
    // The first tap has closed the sheet, so a quick second one must not send another request.
    tap(sheet->btnExit.lock());
    ASSERT_EQ(sentWith("LT").size(), 1u);
    EXPECT_EQ(sentWith("LT")[0], json::object());
    EXPECT_FALSE(sheet->isShown());
    EXPECT_EQ(table->pot, "500");
}

}  // namespace
