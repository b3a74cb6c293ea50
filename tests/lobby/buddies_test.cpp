// The buddies screen, the request cards and the invite panel.
#include "lobby/buddies_ui.h"
#include "lobby/buddy_req_cell.h"
#include "lobby/invite_ui.h"
#include "social_fixture.h"

namespace {

using nlohmann::json;

// Builds one row as the server sends it. An online value of 1 puts the buddy under the online tab
// and 0 keeps it out; s matters only for requests, where the answer must carry it back.
json entry(const std::string& id, const std::string& name, int online, const std::string& s = "") {
    return {{"_id", id}, {"un", name}, {"pp", "2"}, {"s", s}, {"io", online}};
}

class BuddiesTest : public SocialLobbyTest {
protected:
    // Looks the screen up again on each call, so a test can see it disappear after closing.
    std::shared_ptr<BuddiesUI> screen() const { return node<BuddiesUI>("BuddiesUI"); }
    // The rank labels of the cells in view.
    std::vector<std::string> labels() const {
        // Needs an open screen, as screen() is used without a check.
        std::vector<std::string> out;
        for (const auto& c : screen()->scrollDataObj->visibleCells())
            out.push_back(std::static_pointer_cast<BuddieCell>(c)->rankTxt->text());
        return out;
    }
    // Only Ben and Dan are online, at places 2 and 4 of the full list.
    const json five = json::array(
        {entry("a", "Ann", 0), entry("b", "Ben", 1), entry("c", "Cid", 0), entry("d", "Dan", 1), entry("e", "Eve", 0)});
};

// The rank is the buddy's place in the whole list, not in the filtered one: with two of five
// online the labels read 2 and 4, not 1 and 2.
TEST_F(BuddiesTest, TheOnlineTabListsOnlineBuddiesByTheirPlaceInTheList) {
    tap("buddiesBtn", DashboardUI::Inst);
    EXPECT_EQ(sentWith("buddyList").size(), 1u);
    reply("buddyList", five);
    ASSERT_TRUE(screen());
    EXPECT_EQ(labels(), (std::vector<std::string>{"2", "4"}));
    EXPECT_FALSE(shown("NoDataObj"));
    advance(0.7);
    EXPECT_FLOAT_EQ(screen()->_blurBG->alpha(), 1);

    tap("Tab_allfriend", screen().get());
    // The same five entries now give all five labels, so the difference comes from the tab and not
    // from the answer.
    reply("buddyList", five);
    EXPECT_EQ(labels(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_FALSE(shown("AcceptBtn", screen().get()));

    // An empty answer replaces the rows already shown and brings up the text for this tab.
    reply("buddyList", json::array());
    EXPECT_TRUE(shown("NoDataObj"));
    EXPECT_EQ(textOf("MsgText"), "No buddies yet. Tap a player's picture at a table, then Add buddy.");
}

// Two rules meet here. A buddy list is filtered by the tab that is current on arrival, not the one
// that asked for it, while an answer of the other kind leaves the rows as they are.
TEST_F(BuddiesTest, AnAnswerIsListedUnderTheTabCurrentWhenItArrivesButNeverUnderTheWrongKind) {
    // Opening with an empty list starts on the online tab, which has its own empty text.
    DashboardUI::Inst->OpenBuddiesUI(json::array());
    EXPECT_EQ(textOf("MsgText"), "None of your buddies is online now.");
    auto s = screen();
    // The loading overlay covers the tabs while a list is out; a script may still switch.
    s->onBuddieOptionCLick("request");
    EXPECT_EQ(sentWith("buddyNotification").size(), 1u);
    s->onBuddieOptionCLick("online");
    reply("buddyList", five);  // the online answer, under the tab now current
    EXPECT_EQ(labels(), (std::vector<std::string>{"2", "4"}));

    s->onBuddieOptionCLick("request");
    reply("buddyList", five);  // a late buddy list: not shown as requests to accept
    EXPECT_EQ(labels(), (std::vector<std::string>{"2", "4"}));
    // The matching answer does replace the rows, and the numbering starts again at 1.
    reply("buddyNotification", json::array({entry("x", "Xia", 1, "17")}));
    ASSERT_EQ(labels(), (std::vector<std::string>{"1"}));
    auto cell = std::static_pointer_cast<BuddieCell>(s->scrollDataObj->visibleCells()[0]);
    EXPECT_TRUE(cell->acceptObj->activeSelf());
    EXPECT_TRUE(cell->declineObj->activeSelf());

    tap(cell->acceptObj.lock());
    ASSERT_EQ(sentWith("handelBuddyReq").size(), 1u);
    // The answer repeats s and _id from the request's own row, so a cell has to keep both until it
    // is tapped.
    EXPECT_EQ(sentWith("handelBuddyReq")[0], (json{{"accepted", 1}, {"s", "17"}, {"_id", "x"}}));
    // No reply has been pushed since the tap, so the row is removed locally, and the empty text
    // must follow it.
    EXPECT_TRUE(labels().empty()) << "an answered request leaves at once";
    EXPECT_EQ(textOf("MsgText"), "No buddy requests yet.");
    EXPECT_TRUE(shown("NoDataObj"));
}

// The fade takes between 0.3 and 0.6 s, and the screen stays in the scene until it is over.
TEST_F(BuddiesTest, CloseFadesOutThenTheScreenGoes) {
    DashboardUI::Inst->OpenBuddiesUI(five);
    advance(0.7);
    tap("CloseBtn", screen().get());
    advance(0.3);
    ASSERT_TRUE(screen());
    EXPECT_LT(screen()->_blurBG->alpha(), 1);
    advance(0.3);
    EXPECT_FALSE(screen());
}

TEST_F(BuddiesTest, ABuddyRequestCardSlidesInAndAnswersOnce) {
    reply("addBuddyReq", {{"userName", "Walter<b>"}, {"pp", "4"}, {"s", "9"}, {"_id", "w"}});
    auto card = node<BuddyReqCell>("BuddyReqCell");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->parent(), DashboardUI::Inst);
    // The name holds markup on purpose: it must come out as typed instead of styling the text.
    EXPECT_EQ(card->msgTxt->plainText(), "Walter<b> send you buddy request!");
    const float startX = card->localPosition().x;
    advance(0.4);
    // The card travels towards smaller x, so it comes in from the right.
    EXPECT_LT(card->localPosition().x, startX) << "it slid in";
    tap("AcceptBtn", card.get());
    // Accept has already started the card's exit, so this second press must not send a refusal
    // after it.
    tap("DeclineBtn", card.get());
    ASSERT_EQ(sentWith("handelBuddyReq").size(), 1u) << "a card on its way out takes no second answer";
    EXPECT_EQ(sentWith("handelBuddyReq")[0], (json{{"accepted", 1}, {"s", "9"}, {"_id", "w"}}));
    advance(0.4);
    EXPECT_FALSE(node("BuddyReqCell"));
}

// Both cards at rest leave the table tiles (Private Table among them), the menu and each other free.
TEST_F(BuddiesTest, RequestCardsRestClearOfTheTilesAndEachOther) {
    reply("addBuddyReq", {{"userName", "Walter"}, {"pp", "4"}, {"s", "9"}, {"_id", "w"}});
    reply("invitePrivateTableReq", {{"joinCode", "QX7K2M"}, {"un", "Chen"}, {"gameType", "Private Table"}});
    // Long enough for both cards to finish sliding, as only their resting places are compared.
    advance(1);
    // Treats each position as the centre of an unscaled box. Boxes 100 and 60 wide overlap in x
    // when their centres are less than 80 apart; both axes must overlap, and touching edges do not
    // count.
    auto overlap = [](const engine::Node& a, const engine::Node& b) {
        const auto pa = a.position(), pb = b.position();
        return std::abs(pa.x - pb.x) < (a.size().x + b.size().x) / 2 &&
               std::abs(pa.y - pb.y) < (a.size().y + b.size().y) / 2;
    };
    auto buddy = node("BuddyReqCell"), invite = node("InviteReqCell");
    // Both cards must be there before they are dereferenced below.
    ASSERT_TRUE(buddy && invite);
    EXPECT_FALSE(overlap(*buddy, *invite));
    for (const char* name : {"FreePlayBtn", "PremiumBtn", "privateBtn", "buddiesBtn", "freepointsBtn"}) {
        auto tile = node(name);
        ASSERT_TRUE(tile) << name;
        EXPECT_FALSE(overlap(*buddy, *tile)) << name;
        EXPECT_FALSE(overlap(*invite, *tile)) << name;
    }
}

// A card that runs out of time passes through a hiding phase in which it still exists but takes no
// answer. The second card shows that the same button does work while the card is at rest.
TEST_F(BuddiesTest, AnUnansweredCardLeavesAfterTenSecondsAndItsButtonsDoNothingOnTheWayOut) {
    reply("invitePrivateTableReq", {{"joinCode", "QX7K2M"}, {"un", "Chen"}, {"gameType", "Private Table"}});
    auto card = node<BuddyReqCell>("InviteReqCell");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->msgTxt->plainText(), "Chen send you playing request\nGame type: Private Table");
    // Just past the limit of ten seconds, so the card is caught on its way out and not yet
    // destroyed.
    advance(10.05);
    ASSERT_TRUE(card->isHiding());
    // Calls the handler directly, so it is the card's own check that has to stop the request.
    card->onBuddyOptionClick("acceptinvitereq0");
    EXPECT_TRUE(sentWith("JPR").empty());
    advance(0.4);
    EXPECT_FALSE(node("InviteReqCell"));

    reply("invitePrivateTableReq", {{"joinCode", "QX7K2M"}, {"un", "Chen"}, {"gameType", "Private Table"}});
    advance(1);
    tap("AcceptBtn", node("InviteReqCell").get());
    ASSERT_EQ(sentWith("JPR").size(), 1u);
    EXPECT_EQ(sentWith("JPR")[0], (json{{"joinCode", "QX7K2M"}}));
    // Accepting an invitation also switches the game mode, not only sends the join request.
    EXPECT_EQ(gs->table._gameMode, GameMODE::Private);
}

// Stands in for a running table: a plain node named "PlayUI" is the parent that cards and the
// panel should choose, and the player's state says Play. The table id, the join code and the
// seated ids are what an invitation is built from.
class InviteTest : public SocialLobbyTest {
protected:
    void SetUp() override {
        SocialLobbyTest::SetUp();
        table = scene->root()->addChild<engine::Node>("PlayUI");
        table->setSize(1280, 720);
        gs->player.currentState = UIState::Play;
        gs->table._tbid = "t1";
        gs->table._gameMode = GameMODE::Private;
        // Gives the join code and the ids already at the table; "seated" is the id of the buddy
        // Sam used below.
        InviteUI::tableContext = [] { return InviteUI::TableContext{"QX7K2M", {"seated"}}; };
    }
    void TearDown() override {
        // The hook is static and would otherwise carry over into later tests.
        InviteUI::tableContext = nullptr;
        SocialLobbyTest::TearDown();
    }
    std::shared_ptr<InviteUI> panel() const { return node<InviteUI>("InviteUI"); }
    // Follows the search filter, while inviteList keeps every buddy; it needs an open panel.
    std::vector<std::string> shownNames() const {
        std::vector<std::string> out;
        for (const auto& c : panel()->shownCells()) out.push_back(c->userName);
        return out;
    }
    std::shared_ptr<engine::Node> table;
};

// A request card goes over the screen the player is looking at: the table while seated there,
// the dashboard once back in the lobby, even with the table screen still in the scene.
TEST_F(InviteTest, RequestCardsShowOverTheScreenInUse) {
    const struct {
        UIState state;
        const char* en;
        const char* card;
        bool overTable;
    } cases[] = {
        {UIState::Play, "addBuddyReq", "BuddyReqCell", true},
        {UIState::Play, "invitePrivateTableReq", "InviteReqCell", true},
        {UIState::Dashboard, "addBuddyReq", "BuddyReqCell", false},
        {UIState::Dashboard, "invitePrivateTableReq", "InviteReqCell", false},
    };
    for (const auto& c : cases) {
        gs->player.currentState = c.state;
        // One body holds the fields of both kinds of card, so the cases differ only in code and
        // state.
        reply(c.en, {{"userName", "Walter"}, {"un", "Chen"}, {"s", "9"}, {"_id", "w"}, {"joinCode", "QX7K2M"}});
        auto card = node<BuddyReqCell>(c.card);
        ASSERT_TRUE(card) << c.en;
        EXPECT_EQ(card->parent(), c.overTable ? table.get() : static_cast<engine::Node*>(DashboardUI::Inst)) << c.en;
        // Both card names come up twice in the cases, so an old card left here could be found in
        // place of the new one.
        card->destroy();
        advance(0.1);
    }
}

TEST_F(InviteTest, SearchSelectionAndSubmitLeaveOutSeatedPlayers) {
    // While the player is at a table, a buddy list opens the invite panel there. The order matters
    // below, where cells are picked by index: Alice 0, Bob 1, Walter 2, Sam 3.
    reply("buddyList", json::array({entry("alice", "Alice", 1), entry("bob", "Bob", 0), entry("walter", "Walter", 1),
                                    entry("seated", "Sam", 1)}));
    auto p = panel();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->parent(), table.get());
    // Bob is offline and Alice online, and an offline buddy can still be invited.
    EXPECT_EQ(p->inviteList[1]->statusFlag->color(), screens::palette::red);
    EXPECT_EQ(p->inviteList[0]->statusFlag->color(), screens::palette::green);
    advance(0.6);

    tap("SubmitBtn", p.get());
    EXPECT_TRUE(sentWith("invitePrivateTable").empty()) << "nobody selected: nothing sent";
    EXPECT_TRUE(panel());

    // Selects Alice, Bob and Sam. Walter is left out, to show that being listed is not enough.
    for (int i : {0, 1, 3}) p->inviteList[static_cast<size_t>(i)]->onSelectClick();
    // The search ignores case and matches anywhere in the name: "AL" finds Alice and also Walter.
    p->inviteFriendField->setText("AL");
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Alice", "Walter"}));
    p->inviteFriendField->setText("");
    EXPECT_EQ(shownNames().size(), 4u);
    // Leaves only Bob in view while Alice stays selected, so the submit below must read the
    // selection and not the visible cells.
    p->inviteFriendField->setText("bo");
    tap("SubmitBtn", p.get());
    ASSERT_EQ(sentWith("invitePrivateTable").size(), 1u);
    EXPECT_EQ(
        sentWith("invitePrivateTable")[0],
        (json{{"gameType", "Private Table"}, {"BuId", {"alice", "bob"}}, {"tableId", "t1"}, {"joinCode", "QX7K2M"}}))
        << "hidden selections count, seated players do not";
    advance(0.6);
    EXPECT_FALSE(panel());
}

// The panel is added by hand without InitUI, so it has not opened yet and CloseUI must leave it
// alone. Once it is open, a later list must not refill it.
TEST_F(InviteTest, CloseBeforeTheOpeningDoesNothingAndAnOpenPanelIgnoresLaterLists) {
    auto p = table->addChild<InviteUI>("InviteUI");
    p->CloseUI();
    advance(0.6);
    EXPECT_TRUE(panel()) << "not at full scale: nothing to close";
    p->InitUI(json::array());
    EXPECT_TRUE(shown("NoBuddyObj"));
    reply("buddyList", json::array({entry("alice", "Alice", 1)}));
    EXPECT_TRUE(panel()->inviteList.empty());
}

// For a short time two panels exist under the same name. The new list must go to a fresh one,
// since the old one is already leaving.
TEST_F(InviteTest, InviteRightAfterAClosePressedOpensAFreshPanel) {
    reply("buddyList", json::array());
    advance(0.6);
    panel()->CloseUI();
    advance(0.1);  // still sliding away when the player presses Invite again
    reply("buddyList", json::array({entry("alice", "Alice", 1)}));
    ASSERT_TRUE(panel());
    EXPECT_TRUE(panel()->isShowing());
    ASSERT_EQ(panel()->inviteList.size(), 1u);
    // Outlasts the old panel's exit, so a removal aimed at the wrong panel would show here.
    advance(0.6);
    ASSERT_TRUE(panel()) << "the old panel's fade does not take the new one with it";
    EXPECT_EQ(panel()->inviteList.size(), 1u);
}

}  // namespace
