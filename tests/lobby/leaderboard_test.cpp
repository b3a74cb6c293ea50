// The leaderboard: rows, the local player's row, tabs and the screen's life.
#include "lobby/leaderboard_ui.h"
#include "social_fixture.h"

namespace {

using nlohmann::json;

// Feeds the leaderboard scripted LB answers and checks its rows, its tabs and how it opens and
// closes. An answer is what creates the screen, so some tests push one without pressing the
// dashboard button first; a later answer refills the existing screen. board() searches the scene
// on each call and gives null once the screen is gone. Tests advance 0.6 s after the first answer
// so that the slide-in has ended before positions are read or buttons tapped.
class LeaderboardTest : public SocialLobbyTest {
protected:
    std::shared_ptr<LeaderboardUI> board() const { return node<LeaderboardUI>("LeaderboardUI"); }
    std::shared_ptr<LeaderboardCell> row(int i) const {
        return std::static_pointer_cast<LeaderboardCell>(board()->tableView->cellAt({0, i}));
    }
    // The second entry is the local player and has no rank, which exercises both the "You" label
    // and the fallback title "student".
    const json rows = json::array({{{"_id", "c"}, {"un", "Chen"}, {"rank", "master"}, {"lvc", 31}, {"Chips", 25400}},
                                   {{"_id", "me"}, {"un", "Ada"}, {"lvc", 2}, {"Chips", 5000}, {"pp", "1"}}});
};

TEST_F(LeaderboardTest, RowsNumberFromOneAndTheLocalPlayerIsYou) {
    tap("leaderboardBtn", DashboardUI::Inst);
    EXPECT_EQ(sentWith("LB")[0], (json{{"type", "global"}}));
    reply("LB", rows);
    ASSERT_TRUE(board());
    advance(0.6);
    EXPECT_FLOAT_EQ(board()->localPosition().y, 0);
    EXPECT_EQ(row(0)->_cellID->text(), "#1");
    EXPECT_EQ(row(0)->playerName->text(), "Chen");
    EXPECT_EQ(row(0)->playerrank->text(), "<color=yellow>Title: </color>master");
    EXPECT_EQ(row(0)->playerChips->text(), "25,400");
    EXPECT_EQ(row(0)->_BGImg->color(), row(0)->_defaultClr);
    EXPECT_EQ(row(1)->playerName->text(), "You");
    EXPECT_EQ(row(1)->_BGImg->color(), row(1)->_userClr);
    EXPECT_EQ(row(1)->playerrank->text(), "<color=yellow>Title: </color>student");
    EXPECT_EQ(row(1)->playerLvl->text(), "<color=yellow>Lvl: </color>2");
    EXPECT_EQ(row(1)->name(), "VisibleCounterCellInstance_1");
}

TEST_F(LeaderboardTest, TabsAskOnceAndChangeWithTheAnswer) {
    reply("LB", rows);
    advance(0.6);
    auto b = board();
    const size_t clicks = audio.played().size();
    sent.clear();
    tap("Tab_global", b.get());
    EXPECT_TRUE(sent.empty()) << "the current tab sends nothing";
    EXPECT_EQ(audio.played().size(), clicks) << "and plays no sound";

    tap("Tab_friends", b.get());
    ASSERT_EQ(sentWith("LB").size(), 1u);
    EXPECT_EQ(sentWith("LB")[0], (json{{"type", "friends"}}));
    EXPECT_EQ(b->btns[0].lock()->color(), screens::palette::gold) << "the tabs change with the answer only";
    refuse("LB", "Try later.");
    EXPECT_EQ(b->btns[0].lock()->color(), screens::palette::gold);
    // The alert box covers the board now; the tabs are pressed through their handler.
    b->onLeaderTypeClick("global");
    // Counted since sent was cleared: one request for friends, then one for global. The refused
    // request must not leave the tabs locked.
    EXPECT_EQ(sentWith("LB").size(), 2u) << "after a refusal the previous tab asks again";
    b->onLeaderTypeClick("friends");
    reply("LB", json::array());
    EXPECT_EQ(b->btns[1].lock()->color(), screens::palette::gold);
    // An empty list is still an answer: it selects the friends tab and clears the old rows, and a
    // toast explains the empty table.
    EXPECT_EQ(b->m_numRows, 0);
    EXPECT_EQ(fakes.toast->shown.back().text, "Not enough data to show!");
    EXPECT_EQ(board(), b) << "a later answer refills the same screen";
}

TEST_F(LeaderboardTest, CloseSlidesDownThenTheScreenGoes) {
    reply("LB", rows);
    advance(0.6);
    tap("CloseBtn", board().get());
    // Checked half way: at 0.3 s the board is below its place but still alive, and by 0.6 s it has
    // been removed and the dashboard takes input again.
    advance(0.3);
    ASSERT_TRUE(board());
    EXPECT_LT(board()->localPosition().y, 0);
    advance(0.3);
    EXPECT_FALSE(board());
    EXPECT_TRUE(DashboardUI::Inst->gameUIEventObj->interactable());
}

}  // namespace
