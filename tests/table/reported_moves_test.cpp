// What the server reports of every seat: spreads and hits flying onto the table, released
// spreads coming back to the hand, and the spreads rebuilt on a rejoin.
#include "round_fixture.h"

namespace tabletest {
namespace {

// Covers a spread reported for the opponent, whose cards the client knows only as face-down ones.
// The faces come from the "meld" list, while the seat's own cards merely get fewer.
TEST_F(RoundTest, AnotherSeatsSpreadComesOutOfItsFaceDownCards) {
    dealAndStart(spreadHand());
    ASSERT_EQ(seatAt(1)->playerCardList().size(), 14u);
    send("SPRD", {{"si", 1}, {"meld", {"2-c-4", "2-c-5", "2-c-6"}}, {"points", 15}, {"hitIndex", 0}});
    // Checked before any time passes: the message carries "points" 15 but belongs to seat 1, so
    // the local total must stay 0.
    EXPECT_EQ(play().manna_points, 0) << "another seat's spread is not the local threshold";
    app.advance(1);
    ASSERT_EQ(spreads().size(), 1u);
    EXPECT_EQ(spreadNames(*spreads()[0]), (std::vector<std::string>{"2-c-4", "2-c-5", "2-c-6"}));
    // Seat 1 was dealt 14 hidden cards and three became the spread, which leaves 14 - 3 = 11.
    EXPECT_EQ(seatAt(1)->playerCardList().size(), 11u);
    EXPECT_FALSE(app.find("TempCards")->childCount() > 1) << "the flying cards are gone";
}

// Runs the whole local path: laySpread() enters spread mode, picks the cards into the group,
// finishes, and then plays the server's answer. The group must be empty afterwards, because its
// cards now lie on the table.
TEST_F(RoundTest, TheLocalSpreadTakesTheGroupToTheTable) {
    dealAndStart(spreadHand());
    laySpread({"1-k-5", "1-j-1", "1-k-7"}, 18);
    app.advance(1);
    ASSERT_EQ(spreads().size(), 1u);
    auto faces = spreads()[0]->faces();
    ASSERT_EQ(faces.size(), 3u);
    // The joker was picked between the 5 and the 7 of one suit, so the only value that completes
    // the run is 6.
    EXPECT_EQ(faces[1]->NumberText->text(), "6") << "the joker shows the card it stands for";
    EXPECT_TRUE(groupNames().empty());
    EXPECT_EQ(hand().size(), 12u);
    // Twelve cards do not start at the first slot. HandSlotOffset(12) gives the slot of the
    // leftmost card, and card i must rest within one unit of slot offset + i.
    for (size_t i = 0; i < hand().size(); ++i)
        EXPECT_NEAR(hand()[i]->position().x, play().hand->userCardRef[LocalHand::HandSlotOffset(12) + i]->position().x,
                    1);
}

// One spread is a run and the other a trio, because the new card's place is found differently: the
// run follows the server's "hitcards" order, and the trio gets no list and takes the card last.
TEST_F(RoundTest, AHitGoesToTheEndItBelongsTo) {
    dealAndStart(spreadHand());
    send("SPRD", {{"si", 1}, {"meld", {"2-c-10", "1-j-1", "2-c-12"}}, {"hitIndex", 0}});
    send("SPRD", {{"si", 1}, {"meld", {"1-l-5", "1-c-5", "1-f-5"}}, {"hitIndex", 1}});
    app.advance(1);
    // The 9 belongs in front of the 10, so appending it would fail the order check below. The
    // joker keeps its place between 10 and 12.
    send("HIT", {{"si", 1}, {"c", "2-c-9"}, {"hitIndex", 0}, {"hitcards", {"2-c-9", "2-c-10", "1-j-1", "2-c-12"}}});
    send("HIT", {{"si", 1}, {"c", "2-j-2"}, {"hitIndex", 1}});  // without the server's list: a trio grows at its end
    app.advance(1.2);
    EXPECT_EQ(spreadNames(*spreads()[0]), (std::vector<std::string>{"2-c-9", "2-c-10", "1-j-1", "2-c-12"}));
    EXPECT_EQ(spreadNames(*spreads()[1]), (std::vector<std::string>{"1-l-5", "1-c-5", "1-f-5", "2-j-2"}));
    // Six cards went into the two spreads and one into each hit, so 14 - 6 - 2 = 6 remain.
    EXPECT_EQ(seatAt(1)->playerCardList().size(), 14u - 6 - 2);
}

// Checks that only the card picked last is played: the 9 from the cancelled pick has to return to
// the hand and must not travel with the joker.
TEST_F(RoundTest, TheLocalHitTakesThePickedCard) {
    dealAndStart(spreadHand());
    send("SPRD", {{"si", 1}, {"meld", {"1-c-8", "1-c-9", "1-c-10"}}, {"hitIndex", 0}});
    app.advance(1);
    play().OnGamesOptions("spread");
    pick({"2-c-9"});
    play().OnGamesOptions("cancel");
    play().OnGamesOptions("spread");
    pick({"1-j-1"});
    app.tap(screenOf(*spreads()[0]));
    // The tap only sends the request. The card joins the spread once the server's "HIT" below
    // confirms it.
    ASSERT_EQ(emitted("HIT").size(), 1u);
    send("HIT", {{"si", 0}, {"c", "1-j-1"}, {"hitIndex", 0}, {"hitcards", {"1-c-8", "1-c-9", "1-c-10", "1-j-1"}}});
    app.advance(1.2);
    EXPECT_EQ(spreads()[0]->_list.size(), 4u);
    EXPECT_TRUE(groupNames().empty());
    // 15 dealt minus the one joker is 14, so the cancelled 9 is counted in the hand again.
    EXPECT_EQ(hand().size(), 14u);
    EXPECT_FALSE(cardNamed("1-j-1"));
}

// The hit card flies to its spread a moment after the server took it. A discard dropped in that
// moment puts a group still on its slots back in the hand first: the hit card must not be in it.
TEST_F(RoundTest, TheHitCardLeavesTheHandWhenTheServerTakesIt) {
    dealAndStart(spreadHand());
    send("SPRD", {{"si", 1}, {"meld", {"1-c-8", "1-c-9", "1-c-10"}}, {"hitIndex", 0}});
    app.advance(1);
    play().OnGamesOptions("spread");
    pick({"1-j-1"});
    app.tap(screenOf(*spreads()[0]));
    ASSERT_EQ(emitted("HIT").size(), 1u);
    send("HIT", {{"si", 0}, {"c", "1-j-1"}, {"hitIndex", 0}, {"hitcards", {"1-c-8", "1-c-9", "1-c-10", "1-j-1"}}});
    // No time has passed since the "HIT" arrived, so the group has to be emptied by the message
    // itself and not by the end of the flight.
    EXPECT_TRUE(play().hand->_tmpGrpList.empty());
    // The discard is dropped locally, ahead of the server's "TCD", which is the moment when cards
    // left in the group would be put back.
    cardNamed("1-f-13")->ThrowCard();
    EXPECT_FALSE(cardNamed("1-j-1")) << "the hit card came back to the hand with the group";
    // cardNamed() searches only the hand and the group, so the seat's own card list is checked
    // separately for a leftover joker.
    for (auto& c : seatAt(0)->playerCardList()) EXPECT_NE(c->_card->card_name, "1-j-1");
    send("TCD", {{"si", 0}, {"c", "1-f-13"}});
    app.advance(1.2);
    EXPECT_EQ(spreads()[0]->_list.size(), 4u);
    EXPECT_FALSE(cardNamed("1-j-1"));
    // 15 dealt, less the hit joker and the discarded 1-f-13, makes 13.
    EXPECT_EQ(hand().size(), 13u);
}

// A hit's flight belongs to the table screen: when the screen goes while the card waits to fly
// (or flies), the flight ends with it instead of running on into a screen that is gone.
TEST_F(RoundTest, AHitInFlightEndsWithTheTableScreen) {
    dealAndStart(spreadHand());
    send("SPRD", {{"si", 1}, {"meld", {"1-c-8", "1-c-9", "1-c-10"}}, {"hitIndex", 0}});
    app.advance(1);
    send("HIT", {{"si", 1}, {"c", "1-c-11"}, {"hitIndex", 0}, {"hitcards", {"1-c-8", "1-c-9", "1-c-10", "1-c-11"}}});
    // Spaces the two hits apart. After the next wait the first flight is 0.45 seconds old and the
    // second only 0.2, so both stages exist when the screen goes.
    app.advance(0.25);
    send("HIT",
         {{"si", 1}, {"c", "1-c-7"}, {"hitIndex", 0}, {"hitcards", {"1-c-7", "1-c-8", "1-c-9", "1-c-10", "1-c-11"}}});
    app.advance(0.2);  // the first card is on its way to the spread, the second still waits to fly
    play().destroyImmediate();
    ASSERT_EQ(PlayUI::Inst, nullptr);
    // No expectation follows: a wait that outlived the screen would run here and touch destroyed
    // objects, so getting through this line is the check.
    app.advance(2);  // every wait of both flights is over
}

// Spread 3 was never laid on this table, so there is nothing to add the card to. The three cards
// of "hitcards" are enough to build the whole spread under that number.
TEST_F(RoundTest, AHitOntoASpreadTheTableDoesNotShowIsLaidFromTheServersList) {
    dealAndStart(spreadHand());
    send("HIT", {{"si", 1}, {"c", "2-c-9"}, {"hitIndex", 3}, {"hitcards", {"2-c-7", "2-c-8", "2-c-9"}}});
    app.advance(1.2);
    // The lookup goes by the spread's number and not by its position in the list, where it is the
    // only entry.
    auto s = play().spreadWithNumber(3);
    ASSERT_TRUE(s);
    EXPECT_EQ(spreadNames(*s), (std::vector<std::string>{"2-c-7", "2-c-8", "2-c-9"}));
    // Without "hitIndex", or with a negative one, nothing happens.
    send("HIT", {{"si", 1}, {"c", "2-c-10"}});
    send("HIT", {{"si", 1}, {"c", "2-c-10"}, {"hitIndex", -1}});
    app.advance(1.2);
    EXPECT_EQ(spreadNames(*s).size(), 3u);
}

// The release is spread over frames, so the hand is measured between single frames as well as at
// the end.
TEST_F(RoundTest, ReleasedSpreadsComeBackToTheHandOnePerFrame) {
    dealAndStart(spreadHand());
    laySpread({"1-l-10", "1-l-11", "1-l-12"}, 30);
    app.advance(1);
    laySpread({"2-l-1", "2-l-2", "2-l-3"}, 6);
    app.advance(1);
    // Two spreads of three left the 15-card hand, so 15 - 6 = 9.
    ASSERT_EQ(hand().size(), 9u);
    play().OnGamesOptions("cancellayoff");
    EXPECT_EQ(emitted("CANCEL_LAYOFF").size(), 1u);
    send("CANCEL_LAYOFF", {{"si", 0},
                           {"release_layoff", {{"1-l-10", "1-l-11", "1-l-12"}, {"2-l-1", "2-l-2", "2-l-3"}}},
                           {"manna_points", 0}});
    // The two spreads had brought the total to 30 + 6 = 36. The release message carries the new
    // total, which replaces the old one.
    EXPECT_EQ(play().manna_points, 0);
    // Handling the message already returns at least one card, so the frame count starts from the
    // size found here and not from 9.
    const size_t first = hand().size();
    EXPECT_GT(first, 9u);
    app.frame();
    EXPECT_EQ(hand().size(), first + 1) << "one card a frame";
    app.frame();
    EXPECT_EQ(hand().size(), first + 2);
    app.advance(0.2);
    EXPECT_EQ(hand().size(), 15u);
    EXPECT_TRUE(spreads().empty());
    app.advance(0.5);
    // A full hand of 15 starts at the first slot, so card i is compared with slot i directly, with
    // no offset as for a smaller hand.
    for (size_t i = 0; i < hand().size(); ++i)
        EXPECT_NEAR(hand()[i]->position().x, play().hand->userCardRef[i]->position().x, 1);
    EXPECT_FALSE(play().hand->isSpreadCard);
}

// The release of the round's last discard and the next round's deal can come in one frame: the
// released cards belong to the round that ended, not to the new hand.
TEST_F(RoundTest, ReleasedSpreadsOfAnEndedRoundStayOutOfTheNextHand) {
    dealAndStart(spreadHand());
    laySpread({"1-l-10", "1-l-11", "1-l-12"}, 30);
    app.advance(1);
    // Both messages are handed over before time moves again, so the client gets the release and
    // the new deal together. Advancing between them would let the cards reach the old hand and
    // miss the case.
    app.server().respond("CANCEL_LAYOFF",
                         {{"si", 0}, {"release_layoff", {{"1-l-10", "1-l-11", "1-l-12"}}}, {"manna_points", 0}});
    app.server().respond("SDC",
                         {{"s", {dealEntry(0, fourteen()), dealEntry(1, std::vector<std::string>(15, "hidden"))}}});
    app.advance(7);
    ASSERT_FALSE(play().hand->isDealing);
    // Exact equality catches both faults: a released card that slipped into the new hand and a new
    // card lost in clearing the old one. Sorting is needed because the hand's order may differ
    // from the deal's.
    EXPECT_EQ(sortedNames(handNames()), sortedNames(fourteen()));
}

TEST_F(RoundTest, ReleasedSpreadsOfAnotherSeatGoBackFaceDown) {
    dealAndStart(spreadHand());
    send("SPRD", {{"si", 1}, {"meld", {"2-c-4", "2-c-5", "2-c-6"}}, {"hitIndex", 0}});
    app.advance(1);
    // The first group lies on the table and the second was never laid, so one message mixes a
    // valid release with an unknown one.
    send("CANCEL_LAYOFF", {{"si", 1}, {"release_layoff", {{"2-c-4", "2-c-5", "2-c-6"}, {"1-f-1", "1-f-2", "1-f-3"}}}});
    app.advance(0.5);
    EXPECT_TRUE(spreads().empty()) << "the second spread lies nowhere and is skipped";
    // 14 - 3 + 3 = 14. Had the unknown group been returned too, the seat would hold 17.
    EXPECT_EQ(seatAt(1)->playerCardList().size(), 14u);
    for (auto& c : seatAt(1)->playerCardList()) EXPECT_FALSE(c->showsFace());
}

// These messages carry no "hitIndex", so the client numbers the spreads itself: 0, 1 and 2.
TEST_F(RoundTest, NewSpreadsTakeTheHighestNumberPlusOne) {
    dealAndStart(spreadHand());
    send("SPRD", {{"si", 1}, {"meld", {"2-c-4", "2-c-5", "2-c-6"}}});
    send("SPRD", {{"si", 1}, {"meld", {"1-f-4", "1-f-5", "1-f-6"}}});
    send("SPRD", {{"si", 1}, {"meld", {"2-f-8", "2-f-9", "2-f-10"}}});
    app.advance(1);
    // Releasing spread 1 leaves 0 and 2. Numbering by count would give the next spread 2, which is
    // taken, so it must become 3.
    send("CANCEL_LAYOFF", {{"si", 1}, {"release_layoff", {{"1-f-4", "1-f-5", "1-f-6"}}}});
    app.advance(0.5);
    send("SPRD", {{"si", 1}, {"meld", {"2-k-8", "2-k-9", "2-k-10"}}});
    app.advance(1);
    std::vector<int> numbers;
    for (auto& s : spreads()) numbers.push_back(s->_seatIndex);
    EXPECT_EQ(numbers, (std::vector<int>{0, 2, 3}));
    // No two spreads share a place on the table.
    auto all = spreads();
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i]->position().xy(), all[j]->position().xy());
}

// A spread's number is its position in "hitCards". The empty list at position 1 is a gap that must
// survive, since later hits name spreads by these numbers.
TEST_F(RoundTest, ARejoinRebuildsTheSpreadsUnderTheirNumbers) {
    json pi = json::array();
    // The seat's own "hit" list is empty, so the spreads found below can only come from the
    // table-wide "hitCards".
    pi.push_back({{"ui", playerInfo("me", 0, "p")},
                  {"s", "p"},
                  {"si", 0},
                  {"drink", ""},
                  {"isdrink", 1},
                  {"cards", {"1-l-2", "1-k-9", "2-c-4", "1-f-13"}},
                  {"hit", json::array()},
                  {"manna_points", 30}});
    pi.push_back({{"ui", playerInfo("p1", 1, "p")},
                  {"s", "p"},
                  {"si", 1},
                  {"drink", ""},
                  {"isdrink", 1},
                  {"cards", std::vector<std::string>(6, "hidden")},
                  {"hit", json::array()}});
    send("GT", snapshot(2, 0, {},
                        {{"pi", pi},
                         {"tst", "RoundStarted"},
                         {"tos", 0},
                         {"Timer", 20},
                         {"hitCards", {{"1-l-10", "1-l-11", "1-l-12"}, json::array(), {"2-f-3", "2-f-4", "2-f-5"}}},
                         {"thc", {"1-c-1"}}}));
    app.advance(1);
    auto all = spreads();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->_seatIndex, 0);
    EXPECT_EQ(all[1]->_seatIndex, 2);
    EXPECT_EQ(spreadNames(*all[1]), (std::vector<std::string>{"2-f-3", "2-f-4", "2-f-5"}));
    EXPECT_EQ(play().manna_points, 30);
    EXPECT_TRUE(play().layoffPopup->activeSelf());
    // The highest number is 2, so the next is 3 although only two spreads lie on the table.
    EXPECT_EQ(play().nextSpreadNumber(), 3);
    // The hand, the open pile, the other seat's six face-down cards and the six spread cards.
    EXPECT_EQ(deckCount(), 106 - 4 - 1 - 6 - 6) << "the cards on the table are out of the closed deck";
}

// With no table-wide list, the spreads come from each seat's "hit" and are numbered on across the
// seats: 0 for seat 0's trio or run, then 1 for seat 1's.
TEST_F(RoundTest, ARejoinWithoutHitCardsLaysEachSeatsOwnSpreads) {
    json pi = json::array();
    pi.push_back({{"ui", playerInfo("me", 0, "p")},
                  {"s", "p"},
                  {"si", 0},
                  {"isdrink", 1},
                  {"cards", {"1-l-2", "1-k-9"}},
                  {"hit", {{"2-f-3", "2-f-4", "2-f-5"}}}});
    pi.push_back({{"ui", playerInfo("p1", 1, "p")},
                  {"s", "p"},
                  {"si", 1},
                  {"isdrink", 1},
                  {"cards", std::vector<std::string>(3, "hidden")},
                  {"hit", {{"1-c-7", "1-l-7", "1-f-7"}}}});
    json gt = snapshot(2, 0, {}, {{"pi", pi}, {"tst", "RoundStarted"}, {"tos", 1}, {"Timer", 20}});
    // The key has to be absent, whatever snapshot() may have filled in, to reach the fallback to
    // the seats' own lists.
    gt.erase("hitCards");
    send("GT", gt);
    app.advance(1);
    ASSERT_EQ(spreads().size(), 2u);
    EXPECT_EQ(spreads()[0]->_seatIndex, 0);
    EXPECT_EQ(spreads()[1]->_seatIndex, 1);
    // The laid cards are listed apart from "cards", so the three hidden ones stay and nothing is
    // subtracted for the spread.
    EXPECT_EQ(seatAt(1)->playerCardList().size(), 3u);
}

}  // namespace
}  // namespace tabletest
