// The daily roulette: where the wheel stops for each prize and how long it turns, the coin shower
// and the count-up, share and collect, and the wheel offered after a login with a spin due.
#include "economy/roulete_ui.h"
#include "economy/spin_wheel.h"
#include "tests/economy/economy_fixture.h"

namespace {

using nlohmann::json;

// The helpers read the open screen through RouleteUI::Inst, so discAngle and counter may be called
// only while the wheel is up.
class RouletteTest : public EconomyTest {
protected:
    // Sets the prize and the due flag before opening the screen, then ticks by zero seconds so the
    // screen is set up without game time passing. Fixing drawTurns replaces the drawn number of
    // turns, which makes the length of the spin predictable. Returns null when no screen opened,
    // so callers assert on it first.
    std::shared_ptr<SpinWheel> openWheel(int prize, int turns) {
        gs->player.dailySpinBonus = prize;
        gs->player.isDailyBonus = true;
        RouleteUI::OpenOverDashboard();
        scene->tick(0);
        auto wheel = RouleteUI::Inst ? RouleteUI::Inst->wheel() : nullptr;
        if (wheel) wheel->drawTurns = [turns] { return turns; };
        return wheel;
    }
    float discAngle(const SpinWheel& w) const { return w.disc().lock()->localEulerAngles().z; }
    std::string counter() const { return RouleteUI::Inst->spinBonusTxt.lock()->text(); }
};

TEST(SpinWheelAngles, EverySegmentStopsUnderThePointer) {
    SpinWheel wheel;
    wheel.anglePerItem = 22;  // 360 / 16 in whole numbers, as the wheel's art is laid out
    for (int target = 0; target < 16; ++target)
        for (int turns = 20; turns <= 24; ++turns) {
            const int angle = wheel.MaxAngle(target, turns);
            // The whole turns add nothing to the segment read back, so IndexAt must return the
            // target for each of the five turn counts.
            EXPECT_EQ(angle, 22 * target + 360 * turns);
            EXPECT_EQ(SpinWheel::IndexAt(static_cast<float>(angle)), target) << target << " after " << turns;
        }
    // Segment 3 after 20 turns: 22 * 3 + 360 * 20 = 66 + 7200.
    EXPECT_EQ(wheel.MaxAngle(3, 20), 7266);
    // Past the last segment the pointer reads segment 0 again.
    EXPECT_EQ(SpinWheel::IndexAt(355), 0);
    // One segment backwards is the same as 338 degrees, and 338 / 22 lies between 15 and 16.
    EXPECT_EQ(SpinWheel::IndexAt(-22), 15);
}

TEST(SpinWheelAngles, APrizeOffTheWheelStopsOnTheNearestValue) {
    SpinWheel wheel;
    struct Case {
        int64_t prize;
        int target;
    };
    // 2100 goes to segment 3, the one that 2000 stops on, and 99999 to segment 11, the one for
    // 10000.
    for (const Case& c : {Case{500, 0}, Case{1200, 15}, Case{10000, 11}, Case{2100, 3}, Case{99999, 11}, Case{0, 14}})
        EXPECT_EQ(wheel.TargetOf(c.prize), c.target) << c.prize;
}

// Twenty turns at 0.2 s each take 4 s. The checks at 3.9 s and 4.1 s bracket that moment, and
// _prize has to stay 0 until the wheel has stopped.
TEST_F(RouletteTest, TheSpinTakesAFifthOfASecondPerTurnAndStopsOnTheServersPrize) {
    start();
    auto wheel = openWheel(2000, 20);  // segment 3
    ASSERT_TRUE(wheel);
    wheel->OnSpinBtnClick();
    EXPECT_FALSE(wheel->spinBTN.lock()->interactable());
    advance(2.0);
    const float halfway = discAngle(*wheel);
    EXPECT_GT(halfway, 3600);  // most of the turning is done early
    EXPECT_LT(halfway, 7266);
    EXPECT_EQ(RouleteUI::Inst->_prize, 0);
    advance(1.9);
    EXPECT_EQ(RouleteUI::Inst->_prize, 0);  // still turning at 3.9 s
    advance(0.2);
    EXPECT_EQ(RouleteUI::Inst->_prize, 2000);
    // The angle is the accumulated one, not reduced to a single turn: a wrapped value would read
    // 66 here.
    EXPECT_FLOAT_EQ(discAngle(*wheel), 7266);
    EXPECT_EQ(wheel->index, 3);
    // One spin per screen.
    wheel->OnSpinBtnClick();
    // A second spin would have moved the disc off 7266 within this time.
    advance(0.1);
    EXPECT_FLOAT_EQ(discAngle(*wheel), 7266);
}

// The steps add up from the press: the wheel stops at 4.8 s, the shower starts at about 5.3 s, and
// the checks fall at 4.85, 5.4, 6.7, 7.5 and 8.5 s. Changing one advance shifts all the checks
// after it.
TEST_F(RouletteTest, CoinsFlyFourteenTimesWhileThePrizeCountsUp) {
    start();
    auto wheel = openWheel(1500, 24);  // segment 7, 4.8 s
    wheel->OnSpinBtnClick();
    advance(4.85);
    ASSERT_EQ(RouleteUI::Inst->_prize, 1500);
    EXPECT_EQ(RouleteUI::Inst->flyingCoins(), 0);
    advance(0.55);  // the panels move in 0.5 s, then the shower starts
    ASSERT_EQ(RouleteUI::Inst->_spinpath.size(), 20u);
    EXPECT_GE(RouleteUI::Inst->flyingCoins(), 1);
    EXPECT_NE(counter(), "1,500");
    advance(1.3);
    // Thirteen gaps of 0.1 s make 1.3 s. The count reaches 14 only if the first coin is still
    // flying when the last one leaves.
    EXPECT_EQ(RouleteUI::Inst->flyingCoins(), 14);  // the 14th left 1.3 s after the first
    advance(0.8);
    EXPECT_EQ(counter(), "1,500");
    EXPECT_EQ(RouleteUI::Inst->totalSpinTxt.lock()->text(), "1,500");
    advance(1.0);
    EXPECT_EQ(RouleteUI::Inst->flyingCoins(), 0);
}

TEST_F(RouletteTest, APrizeOffTheWheelCountsTheServersAmount) {
    start();
    auto wheel = openWheel(2100, 20);
    wheel->OnSpinBtnClick();
    advance(7);
    // The wheel can only point at its nearest segment, while the text has to show the exact amount
    // the server gave.
    EXPECT_EQ(wheel->index, 3);
    EXPECT_EQ(counter(), "2,100");
}

TEST_F(RouletteTest, CollectSendsWhetherTheShareWorked) {
    struct Case {
        const char* what;
        bool share;
        bool shareWorks;
        bool expected;
    };
    for (const Case& c : {Case{"no share", false, false, false}, Case{"cancelled share", true, false, false},
                          Case{"share", true, true, true}}) {
        SCOPED_TRACE(c.what);
        // The old scene goes before the new one is built, so two never exist together. Emptying
        // the sent messages and the shares lets the counts of one below refer to this case alone.
        scene.reset();
        scene = std::make_unique<engine::Scene>();
        sent.clear();
        social->shares.clear();
        start();
        auto wheel = openWheel(500, 20);
        wheel->OnSpinBtnClick();
        advance(7);
        auto roulette = RouleteUI::Inst;
        if (c.share && c.shareWorks) {
            roulette->OnCollectBonusBtnClick("share");
            EXPECT_EQ(social->shares.size(), 1u);
            EXPECT_EQ(roulette->shareTxt.lock()->text(), "100");
            roulette->OnCollectBonusBtnClick("share");  // once shared, nothing more
            EXPECT_EQ(social->shares.size(), 1u);
        } else if (c.share) {
            // The cancelled case hands the result straight to the callback instead of pressing the
            // button. The label stays "Share", and the collect below must then report false.
            roulette->ShareCallback({true, "", ""});
            EXPECT_EQ(roulette->shareTxt.lock()->text(), "Share");
        }
        roulette->OnCollectBonusBtnClick("collect");
        // The second press must not claim the bonus again: exactly one CSB is expected.
        roulette->OnCollectBonusBtnClick("collect");
        auto csb = sentWith("CSB");
        ASSERT_EQ(csb.size(), 1u);
        EXPECT_EQ(csb[0], (json{{"fbshare", c.expected}}));
        // The due flag falls as soon as the claim is sent, before the server has answered.
        EXPECT_FALSE(gs->player.isDailyBonus);
        EXPECT_TRUE(Preloader::Inst->isShowing());
        advance(0.1);
        EXPECT_EQ(RouleteUI::Inst, nullptr);
        // The answer arrives after the screen has gone. The dashboard must still take it, and it
        // shows totalChips rather than Chips.
        answer("CSB", {{"Chips", 600}, {"totalChips", 13100}});
        EXPECT_EQ(DashboardUI::Inst->userChip->text(), "13,100");
    }
}

TEST_F(RouletteTest, TheWheelCanBePutOffUnspunAndStaysDue) {
    start();
    // Both rounds share one scene, so the second also shows that a wheel put off once can be
    // opened again.
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "Later");
        ASSERT_TRUE(openWheel(2000, 20));
        advance(1);
        if (byEscape) scene->backKey();
        else tap("LaterBtn", RouleteUI::Inst);
        advance(0.1);
        EXPECT_EQ(RouleteUI::Inst, nullptr);
        EXPECT_TRUE(gs->player.isDailyBonus);
        EXPECT_TRUE(sentWith("CSB").empty()) << "nothing collected";
    }
}

TEST_F(RouletteTest, TheWheelComesUpAfterALoginWithASpinDue) {
    struct Case {
        const char* what;
        json login;
        bool offered;
    };
    // The last case has the same spin due as the first and differs only by its tbid, which alone
    // keeps the wheel away.
    const Case cases[] = {
        {"spin due", {{"dsbc", 1}, {"spinOut", 750}}, true},
        {"no spin", {{"dsbc", 0}, {"spinOut", 0}}, false},
        {"back to a table", {{"dsbc", 1}, {"spinOut", 750}, {"tbid", "t1"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene.reset();
        scene = std::make_unique<engine::Scene>();
        start(false);
        answerLogin(c.login);
        advance(1);
        EXPECT_EQ(RouleteUI::Inst != nullptr, c.offered);
        if (c.offered) {
            EXPECT_EQ(gs->player.dailySpinBonus, 750);
        }
    }
}

}  // namespace
