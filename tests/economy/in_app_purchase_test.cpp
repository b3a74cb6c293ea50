// Buying through the billing fake: the stores' cells, every outcome the platform can give, and
// the rule that a purchase stays owned until the server has credited it, so nothing paid is lost
// to a refusal, a lost answer, a reconnection or a restart.
#include "economy/extra_gift_ui.h"
#include "economy/roulete_ui.h"
#include "tests/economy/economy_fixture.h"

namespace {

using nlohmann::json;

// The fourth argument is the gift value that picks the badge, and the first three packs cover 0, 1
// and 2. The first pack names no price, and its cell is expected to show $0.99. The tests buy by
// position: buy(3) means chips4.
const json kPacks = json::array({EconomyTest::chipPack("chips1", "talverncorvassetpack1", 5000, 0),
                                 EconomyTest::chipPack("chips2", "talverncorvassetpack2", 12000, 1, "$1.99"),
                                 EconomyTest::chipPack("chips3", "talverncorvassetpack3", 35000, 2, "$4.99"),
                                 EconomyTest::chipPack("chips4", "talverncorvassetpack4", 80000, 0, "$9.99"),
                                 EconomyTest::chipPack("chips5", "talverncorvassetpack5", 175000, 1, "$19.99")});

// Tests drive both ends of a purchase: the billing fake plays the platform and answer() plays the
// server. The fake keeps what is owned and what was consumed in separate lists, which lets a test
// see a paid purchase that is not settled yet.
class PurchaseTest : public EconomyTest {
protected:
    // The record the fake hands over for the last purchase asked for.
    platform::Purchase paid(const std::string& orderId) { return billing->succeed(orderId); }
    // The total is the whole wallet after the credit, not something to add up: credited("GPA.1",
    // 5000, 17500) must leave 17,500 in the header. The orderId ties the answer to the purchase it
    // settles.
    json credited(const std::string& orderId, int64_t chips, int64_t total) {
        return {{"Chips", chips}, {"orderId", orderId}, {"totalChips", total}, {"totalCoins", 12}};
    }
};

TEST_F(PurchaseTest, BillingIsSetUpOnceAndOwnedPurchasesWaitForTheLogin) {
    // Set before start(), because the inventory is queried during start-up and would otherwise
    // come back empty.
    billing->owned = {platform::FakeBilling::record("talverncorvassetdiamondpack2", "GPA.OLD")};
    // Stops short of the login answer, so the test can look at the state in which the purchase is
    // known but has no player to be credited to.
    start(false);
    ASSERT_EQ(billing->initCalls, 1);
    EXPECT_TRUE(billing->options.verifyEverything);
    EXPECT_EQ(billing->options.storeKeys.at(platform::Billing::kGooglePlay), "PUBLISHER-KEY");
    EXPECT_EQ(billing->mapped.size(), 26u);  // 13 products, each for both stores
    ASSERT_EQ(billing->inventoryQueries.size(), 1u);
    EXPECT_EQ(billing->inventoryQueries[0], InAppPurchase::talverncorvassetSkuDetails);
    // Paid for in an earlier run and never confirmed: it goes to the server once someone is logged in.
    EXPECT_TRUE(sentWith("HP").empty());
    answerLogin();
    auto hp = sentWith("HP");
    ASSERT_EQ(hp.size(), 1u);
    EXPECT_EQ(hp[0]["StoreType"], "diamond_store");
    EXPECT_EQ(hp[0]["PlanId"], "");  // the server knows the pack from the signed product
    EXPECT_EQ(hp[0]["Purchase"]["orderId"], "GPA.OLD");
    // Sending the record is not enough to consume it; only the server's credit is.
    EXPECT_TRUE(billing->consumed.empty());

    // This order gave 170 and the wallet now holds 182. The header must show the second number.
    answer("HP", {{"Coins", 170}, {"orderId", "GPA.OLD"}, {"totalCoins", 182}});
    ASSERT_EQ(billing->consumed.size(), 1u);
    EXPECT_EQ(billing->consumed[0].orderId, "GPA.OLD");
    EXPECT_EQ(DashboardUI::Inst->userDiamond->text(), "182");
}

TEST_F(PurchaseTest, ChipCellsCycleTheirColoursAndShowTheirBadge) {
    start();
    openChipStore(kPacks);
    ASSERT_TRUE(ChipStoreUI::Inst);
    const auto& cells = ChipStoreUI::Inst->_cellList;
    ASSERT_EQ(cells.size(), 5u);
    // Three colour sets are used in turn, by position modulo 3: the cell at position 3 starts
    // again with set 0 and the one at 4 takes set 1.
    const size_t kinds[] = {0, 1, 2, 0, 1};
    for (size_t i = 0; i < cells.size(); ++i) {
        auto c = cells[i].lock();
        EXPECT_EQ(c->_storeCellBg.lock()->color(), c->_storecellSprites[kinds[i]]) << i;
        EXPECT_EQ(c->_buynowBg.lock()->color(), c->_buycellSprites[kinds[i]]) << i;
    }
    auto first = cells[0].lock(), second = cells[1].lock(), third = cells[2].lock();
    EXPECT_EQ(first->_Amount.lock()->text(), "5,000");
    EXPECT_EQ(first->_Price.lock()->text(), "$0.99");
    // Expected visibility for each gift value: 0 shows the second coin and the roulette, 1 the
    // first coin and the box, 2 both coins.
    struct Badge {
        std::shared_ptr<StoreCell> cell;
        bool coin1, coin2, roulette, box;
    };
    // A gift value of 2 keeps the template as it is.
    for (const auto& b : {Badge{first, false, true, true, false}, Badge{second, true, false, false, true},
                          Badge{third, true, true, false, false}}) {
        EXPECT_EQ(b.cell->coin1Obj.lock()->activeSelf(), b.coin1) << b.cell->_detail->_id;
        EXPECT_EQ(b.cell->coin2Obj.lock()->activeSelf(), b.coin2) << b.cell->_detail->_id;
        EXPECT_EQ(b.cell->roulletObj.lock()->activeSelf(), b.roulette) << b.cell->_detail->_id;
        EXPECT_EQ(b.cell->magicboxObj.lock()->activeSelf(), b.box) << b.cell->_detail->_id;
    }
}

TEST_F(PurchaseTest, APaidPurchaseIsConsumedOnlyAfterTheServerCreditedIt) {
    start();
    openChipStore(kPacks);
    buy(0);
    EXPECT_EQ(billing->purchases, (std::vector<std::string>{"talverncorvassetpack1"}));
    EXPECT_TRUE(Preloader::Inst->isShowing());
    paid("GPA.1");
    auto hp = sentWith("HP");
    ASSERT_EQ(hp.size(), 1u);
    EXPECT_EQ(hp[0]["StoreType"], "chips_store");
    EXPECT_EQ(hp[0]["det"], gs->deployment._deviceType);
    // PlanId is the pack's _id from the server's list, while the sku is the platform's product
    // name. The two are sent separately.
    EXPECT_EQ(hp[0]["PlanId"], "chips1");
    EXPECT_EQ(hp[0]["Purchase"]["orderId"], "GPA.1");
    EXPECT_EQ(hp[0]["Purchase"]["sku"], "talverncorvassetpack1");
    EXPECT_EQ(hp[0]["Purchase"]["signature"], "c2lnbmF0dXJl");
    // The record has been sent but not answered. Consuming here would lose the purchase if the
    // server then refused it.
    EXPECT_TRUE(billing->consumed.empty());

    // Until the server answers, a second Buy does not replace the pack under way.
    buy(3);
    EXPECT_EQ(billing->purchases.size(), 1u);
    EXPECT_EQ(toasts().back(), "Another purchase is still in progress.");

    answer("HP", credited("GPA.1", 5000, 17500));
    ASSERT_EQ(billing->consumed.size(), 1u);
    EXPECT_EQ(billing->consumed[0].orderId, "GPA.1");
    EXPECT_EQ(DashboardUI::Inst->userChip->text(), "17,500");
    EXPECT_NE(lastAlertText().find("5,000 chips"), std::string::npos) << lastAlertText();
    // An answer to the same record sent twice consumes nothing more and says nothing more.
    const size_t alertsBefore = alerts().size();
    answer("HP", credited("GPA.1", 5000, 17500));
    EXPECT_EQ(billing->consumed.size(), 1u);
    EXPECT_EQ(alerts().size(), alertsBefore);

    // Goes through only because the credit ended the first purchase; the same press was turned
    // away before the answer.
    buy(3);
    EXPECT_EQ(billing->purchases.size(), 2u);
}

TEST_F(PurchaseTest, ACancelledOrFailedPurchaseSaysSoAndFreesTheStore) {
    start();
    openChipStore(kPacks);
    // Three different ways for the platform to say no, all expected to end in the same message and
    // the same free state.
    const std::function<void()> outcomes[] = {[&] { billing->cancel(); },
                                              [&] { billing->fail(platform::kBillingFailed); },
                                              [&] { billing->fail(platform::kBillingItemUnknown); }};
    size_t asked = 0;
    for (const auto& outcome : outcomes) {
        buy(1);
        // Each round must reach billing again. If an outcome left its purchase under way, the next
        // press would be refused and the count would stay behind.
        ASSERT_EQ(billing->purchases.size(), ++asked);
        outcome();
        EXPECT_FALSE(Preloader::Inst->isShowing());
        EXPECT_EQ(toasts().back(), "Your purchase failed.");
    }
    // None of these outcomes produces a purchase record, so there is nothing to verify and nothing
    // to consume.
    EXPECT_TRUE(sentWith("HP").empty());
    EXPECT_TRUE(billing->consumed.empty());
}

TEST_F(PurchaseTest, NoAnswerFromBillingKeepsTheFirstPackAsTheOneVerified) {
    start();
    openChipStore(kPacks);
    buy(0);
    // Just past the point where the waiting overlay gives up by itself.
    advance(20.2);
    EXPECT_FALSE(Preloader::Inst->isShowing());  // the overlay gives up, the purchase does not
    buy(4);
    EXPECT_EQ(toasts().back(), "Another purchase is still in progress.");
    EXPECT_EQ(billing->purchases.size(), 1u);
    paid("GPA.LATE");
    auto hp = sentWith("HP");
    ASSERT_EQ(hp.size(), 1u);
    // The pack pressed in between was chips5. The late record must still go out under chips1, the
    // pack it was paid for.
    EXPECT_EQ(hp[0]["PlanId"], "chips1");
}

TEST_F(PurchaseTest, APackTheGameDoesNotSellCannotBeBoughtAndLeavesNothingUnderWay) {
    start();
    // The first product is not among those the game registers with billing, the second is, so one
    // list gives both a refused and an accepted press.
    openChipStore(json::array({chipPack("odd", "somebodyelsespack", 1000, 0), kPacks[0]}));
    buy(0);
    EXPECT_TRUE(billing->purchases.empty());
    EXPECT_EQ(toasts().back(), "This pack cannot be bought right now.");
    EXPECT_FALSE(Preloader::Inst->isShowing());
    // Going through right after the refusal shows that the unknown pack was not remembered as the
    // purchase under way.
    buy(1);
    EXPECT_EQ(billing->purchases, (std::vector<std::string>{"talverncorvassetpack1"}));
}

TEST_F(PurchaseTest, WithoutANetworkBuyAsksForOne) {
    start();
    openChipStore(kPacks);
    // Goes offline after the store has opened, so the check has to happen at the press on Buy.
    fakes.reachability->online = false;
    buy(0);
    EXPECT_EQ(toasts().back(), "Please check your internet connection!");
    EXPECT_TRUE(billing->purchases.empty());
    EXPECT_FALSE(Preloader::Inst->isShowing());
}

TEST_F(PurchaseTest, ARefusedVerificationKeepsThePurchaseOwnedForTheNextStart) {
    start();
    openChipStore(kPacks);
    buy(0);
    paid("GPA.2");
    answer("HP", {{"orderId", "GPA.2"}}, "error", "Purchases cannot be verified right now. Please try again later.");
    EXPECT_TRUE(billing->consumed.empty());
    // The fake still holds the purchase, so the inventory query of a later start can find it and
    // send it again.
    ASSERT_EQ(billing->owned.size(), 1u);
    // The store is free again, and the refused record is not sent again in this run.
    buy(3);
    EXPECT_EQ(billing->purchases.size(), 2u);
    // Ends the second purchase without a record of its own, so any further HP after the login
    // could only be GPA.2 sent again.
    billing->cancel();
    // A login does resend a record whose answer was lost, as the next test shows. A refused one
    // has had its answer and must be left out, so the count stays at 1.
    answerLogin();
    EXPECT_EQ(sentWith("HP").size(), 1u);
}

TEST_F(PurchaseTest, ALostAnswerIsSentAgainAfterTheReconnectionsLogin) {
    start();
    openChipStore(kPacks);
    buy(0);
    paid("GPA.3");
    ASSERT_EQ(sentWith("HP").size(), 1u);
    // The connection drops before the answer; the re-login after the reconnection sends it again.
    connected = false;
    // Gives the client a second of frames while the connection is down.
    advance(1);
    connected = true;
    answerLogin();
    auto hp = sentWith("HP");
    ASSERT_EQ(hp.size(), 2u);
    EXPECT_EQ(hp[1]["Purchase"]["orderId"], "GPA.3");
    // The pack is remembered across the reconnection. Only a purchase found after a restart goes
    // out with an empty PlanId.
    EXPECT_EQ(hp[1]["PlanId"], "chips1");
    answer("HP", credited("GPA.3", 5000, 17500));
    // Sent twice but answered once, so it is consumed once.
    EXPECT_EQ(billing->consumed.size(), 1u);
}

TEST_F(PurchaseTest, AFailedConsumeLeavesThePurchaseOwnedAndTheNextStartSettlesIt) {
    // The fake will note the request to consume but keep the purchase as owned.
    billing->consumeFails = true;
    start();
    openChipStore(kPacks);
    buy(0);
    paid("GPA.4");
    answer("HP", credited("GPA.4", 5000, 17500));
    // The attempt is listed although it failed, so the owned list is what tells whether the
    // purchase is settled.
    ASSERT_EQ(billing->consumed.size(), 1u);
    ASSERT_EQ(billing->owned.size(), 1u);

    // The next run finds it owned and asks again; the server answers that order as credited before.
    scene.reset();
    // The billing fake itself is kept, because its owned list has to outlive the restart. Only the
    // records of the first run are cleared, so the counts below belong to the second.
    billing->consumeFails = false;
    billing->consumed.clear();
    sent.clear();
    scene = std::make_unique<engine::Scene>();
    start();
    auto hp = sentWith("HP");
    ASSERT_EQ(hp.size(), 1u);
    EXPECT_EQ(hp[0]["Purchase"]["orderId"], "GPA.4");
    // A duplicate credits nothing new but must still lead to a consume. Otherwise the purchase
    // would stay owned and be sent again at each start.
    answer("HP", {{"Chips", 5000}, {"orderId", "GPA.4"}, {"duplicate", true}, {"totalChips", 17500}});
    EXPECT_EQ(billing->consumed.size(), 1u);
    EXPECT_TRUE(billing->owned.empty());
}

TEST_F(PurchaseTest, EachKindOfCreditIsShownByItsOwnScreen) {
    struct Case {
        const char* what;
        json answer;
        bool roulette, gift;
        std::string alertHas;
    };
    // An empty alertHas means the alert is not checked. In the gift case the 14,000 chips already
    // include the 2,000 of the gift, so the gift screen has to split them: 14,000 - 2,000 =
    // 12,000.
    const Case cases[] = {
        {"chips", {{"Chips", 5000}}, false, false, "5,000 chips"},
        {"chips and a spin", {{"Chips", 5000}, {"inAppSpinBonus", 1}, {"spinOut", 1000}}, true, false, "5,000 chips"},
        {"chips with a gift", {{"Chips", 14000}, {"inAppGiftBonus", 2000}}, false, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Tears down the old screens before the next scene is built, so a wheel or gift screen
        // from one case cannot satisfy the checks of the next.
        scene.reset();
        scene = std::make_unique<engine::Scene>();
        sent.clear();
        // A new fake also drops the owned and consumed lists of the case before.
        billing = std::make_shared<platform::FakeBilling>();
        start();
        openChipStore(kPacks);
        buy(0);
        // Each case gets its own order id, so no answer can be taken for a repeat of one already
        // settled.
        const std::string order = std::string("GPA.") + c.what;
        paid(order);
        json a = c.answer;
        a["orderId"] = order;
        answer("HP", a);
        advance(1);
        EXPECT_EQ(RouleteUI::Inst != nullptr, c.roulette);
        EXPECT_EQ(ExtraGiftUI::Inst != nullptr, c.gift);
        // The chips won by the spin travel in spinOut and are kept for the wheel, apart from the
        // 5,000 that were bought.
        if (c.roulette) {
            EXPECT_EQ(gs->player.dailySpinBonus, 1000);
        }
        if (!c.alertHas.empty()) {
            EXPECT_NE(lastAlertText().find(c.alertHas), std::string::npos) << lastAlertText();
        }
        if (c.gift) {
            EXPECT_EQ(ExtraGiftUI::Inst->_mainGiftText.lock()->text(),
                      "Congratulations, you got 12,000 chips and an extra gift.");
            EXPECT_EQ(ExtraGiftUI::Inst->_extraGiftText.lock()->text(), "The gift adds 2,000 chips.");
        }
    }
}

TEST_F(PurchaseTest, DiamondCellsAndADiamondPurchase) {
    start();
    // The answer to DS is what opens the diamond store; no press is needed here.
    answer("DS", json::array({diamondPack("d1", "talverncorvassetdiamondpack1", 100, 20, "20%")}));
    advance(0.6);
    ASSERT_TRUE(DiamondUI::Inst);
    auto cell = DiamondUI::Inst->_cellList.at(0).lock();
    EXPECT_EQ(cell->_Amount.lock()->text(), "100");
    EXPECT_EQ(cell->_offerPrecentage.lock()->text(), "20% Extra");
    // The total is the base amount plus the extra: 100 + 20 = 120, which is the amount the server
    // credits below.
    EXPECT_EQ(cell->_TotalAmount.lock()->text(), "120");
    EXPECT_EQ(cell->_Price.lock()->text(), "$2.99");
    buy(0);
    paid("GPA.D");
    auto hp = sentWith("HP");
    ASSERT_EQ(hp.size(), 1u);
    EXPECT_EQ(hp[0]["StoreType"], "diamond_store");
    EXPECT_EQ(hp[0]["PlanId"], "d1");
    answer("HP", {{"Coins", 120}, {"orderId", "GPA.D"}, {"totalCoins", 132}});
    EXPECT_EQ(DashboardUI::Inst->userDiamond->text(), "132");
    // The profile has to follow the server's total as well as the header, because the conversion
    // form takes its limit from the profile.
    EXPECT_EQ(gs->player.myProfile.userdiamonds, 132);
    EXPECT_NE(lastAlertText().find("120 diamonds"), std::string::npos) << lastAlertText();
}

TEST_F(PurchaseTest, TheWalletInTheHeaderAsksForTheStores) {
    start();
    advance(1);  // the dashboard has faded in
    tap("ChipStoreBtn");
    EXPECT_EQ(sentWith("CS"), (std::vector<json>{json::object()}));
    EXPECT_TRUE(Preloader::Inst->isShowing());
    openChipStore(kPacks);
    ASSERT_TRUE(ChipStoreUI::Inst);
    ChipStoreUI::Inst->OnUIBtnClick("close");
    advance(0.5);
    // The pointer returns to null once the store has closed, which is how other code can tell that
    // none is open.
    EXPECT_EQ(ChipStoreUI::Inst, nullptr);
    tap("DiamondStoreBtn");
    EXPECT_EQ(sentWith("DS"), (std::vector<json>{json::object()}));
}

}  // namespace
