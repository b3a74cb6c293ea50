// Deposit, withdrawal and conversion: the amount rule, what each page sends, one request per form,
// the server's answers, and a payment page opened only over https.
#include "economy/convert_ui.h"
#include "economy/deposit_popup.h"
#include "economy/money_form.h"
#include "economy/withdraw_popup.h"
#include "tests/economy/economy_fixture.h"

#include <functional>

namespace {

using nlohmann::json;

// The upper end is the largest signed 32-bit number: 2147483647 passes and one more fails. Leading
// zeros are allowed, while signs, spaces, separators and digits of other scripts are not.
TEST(AmountRule, OnlyPlainWholeNumbersAboveZeroPass) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"500", true},  {"1", true},           {"2147483647", true},   {"0007", true}, {"", false},
        {"0", false},   {"-5", false},         {"+5", false},          {"5 0", false}, {"1,000", false},
        {"1.5", false}, {"2147483648", false}, {"99999999999", false}, {"٣", false},   {"12a", false}};
    for (const auto& c : cases) EXPECT_EQ(economy::isValidAmount(c.text), c.ok) << '"' << c.text << '"';
}

class MoneyFormTest : public EconomyTest {
protected:
    // The operator's number and address are set after the login and before a form is opened. The
    // forms take them when they open, so a test can still change them before calling
    // openDeposit().
    void SetUp() override {
        EconomyTest::SetUp();
        start();
        gs->connection._config.mobileNumber = "+254700111222";
        gs->connection._config.CryptoId = "bc1qoperatoraddress000";
    }
    // Goes through the dashboard's own button handler and then waits for the opening animation.
    // The result is null if no form appeared, so callers check it before use.
    std::shared_ptr<DepositPopup> openDeposit() {
        DashboardUI::Inst->OnDashboardBtnClick("deposit");
        advance(0.6);
        return node<DepositPopup>("DepositPopup");
    }
    std::shared_ptr<WithdrawPopup> openWithdraw() {
        DashboardUI::Inst->OnDashboardBtnClick("withdraw");
        advance(0.6);
        return node<WithdrawPopup>("WithdrawPopup");
    }
    // Sets the text directly, without focus or key presses. The click test uses the real keyboard
    // path instead.
    static void type(const engine::Ref<engine::InputField>& f, const std::string& text) { f.lock()->setText(text); }
};

TEST_F(MoneyFormTest, DepositSendsOnlyAFilledPageItsOwnFields) {
    auto form = openDeposit();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->mobileNumber.lock()->text(), "+254700111222");
    EXPECT_TRUE(form->mObj.lock()->activeSelf());
    EXPECT_FALSE(form->cObj.lock()->activeSelf());

    type(form->DepositeAmount, "500");
    form->OnUIClick("submit");  // no payment code
    form->OnUIClick("crypto");
    type(form->DepositeAmountCrypto, "20");
    form->OnUIClick("submit");  // the mobile amount still holds text
    EXPECT_TRUE(sentWith("deposit").empty());
    // A refused submit leaves the player on the page they chose.
    EXPECT_EQ(form->_index, 1);

    // Emptying the other page's amount is all that was missing: the crypto page needs no code.
    type(form->DepositeAmount, "");
    form->OnUIClick("submit");
    form->OnUIClick("submit");  // closing already: one request only
    auto deposit = sentWith("deposit");
    ASSERT_EQ(deposit.size(), 1u);
    // The amount comes from the crypto page's own field and travels as the text that was typed,
    // not as a number. The code is sent empty.
    EXPECT_EQ(deposit[0], (json{{"amount", "20"}, {"userId", "u1"}, {"crypto", 1}, {"code", ""}}));
    advance(0.6);
    EXPECT_FALSE(node("DepositPopup"));

    // A newly opened form starts on the mobile page again, which is why the next request carries
    // crypto 0 without a tab being pressed.
    form = openDeposit();
    type(form->Code, "QX81K");
    type(form->DepositeAmount, "500");
    form->OnUIClick("submit");
    deposit = sentWith("deposit");
    ASSERT_EQ(deposit.size(), 2u);
    EXPECT_EQ(deposit[1], (json{{"crypto", 0}, {"code", "QX81K"}, {"amount", "500"}, {"userId", "u1"}}));
}

TEST_F(MoneyFormTest, DepositCopiesTheOperatorsNumberAndAddress) {
    auto form = openDeposit();
    // Both texts can be copied while the mobile page is showing; the crypto copy needs no change
    // of tab.
    form->OnUIClick("mobileText");
    EXPECT_EQ(fakes.clipboard->contents, "+254700111222");
    form->OnUIClick("cryptoText");
    EXPECT_EQ(fakes.clipboard->contents, "bc1qoperatoraddress000");
}

TEST_F(MoneyFormTest, WithdrawNeedsAValidAmountAndTheChosenPagesAddress) {
    auto form = openWithdraw();
    ASSERT_TRUE(form);
    type(form->mobileNumber, "+254 700 333444");
    // The number is already filled in, so each refusal can only come from the amount.
    for (const char* bad : {"0", "-100", "10 00", ""}) {
        type(form->DepositeAmount, bad);
        form->OnUIClick("submit");
    }
    form->OnUIClick("crypto");
    // Unlike the deposit form, both pages here share one amount field.
    type(form->DepositeAmount, "1000");
    form->OnUIClick("submit");  // the crypto page has no address yet
    EXPECT_TRUE(sentWith("withdraw").empty());

    type(form->CryptoId, "bc1qplayersaddress0001");
    form->OnUIClick("submit");
    form->OnUIClick("submit");
    auto withdraw = sentWith("withdraw");
    ASSERT_EQ(withdraw.size(), 1u);
    // The mobile number typed earlier is left out, because only the chosen page's address is sent.
    EXPECT_EQ(withdraw[0],
              (json{{"crypto", 1}, {"userId", "u1"}, {"cryptoID", "bc1qplayersaddress0001"}, {"amount", "1000"}}));

    // The wallet changes with the server's answer: totalChips is shown as it comes, so 11500 reads
    // 11,500.
    answer("withdraw", {{"crypto", 1}, {"requestId", 7}, {"totalChips", 11500}}, "success", "Request #7 received.");
    EXPECT_EQ(lastAlertText(), "Request #7 received.");
    EXPECT_EQ(alerts().back()->Title.lock()->text(), "Withdrawal");
    EXPECT_EQ(DashboardUI::Inst->userChip->text(), "11,500");
}

TEST_F(MoneyFormTest, ARefusedSubmitSaysWhyAndTypingClearsIt) {
    struct Case {
        const char* amount;
        const char* number;
        const char* reason;
    };
    // The first three cases have a valid number and a bad amount, the last a valid amount and no
    // number, so each reason can have only one cause.
    const Case cases[] = {
        {"-5", "+254 700 333444", economy::kAmountRule},
        {"0", "+254 700 333444", economy::kAmountRule},
        {"", "+254 700 333444", economy::kAmountRule},
        {"100", "", "Enter your mobile number."},
    };
    auto form = openWithdraw();
    ASSERT_TRUE(form);
    for (const auto& c : cases) {
        type(form->mobileNumber, c.number);
        type(form->DepositeAmount, c.amount);
        form->OnUIClick("submit");
        EXPECT_EQ(form->problemTxt.lock()->text(), c.reason) << '"' << c.amount << '"';
    }
    // The last case left the complaint about the empty number standing, and filling that very
    // field has to remove it without another submit.
    type(form->mobileNumber, "+254 700 333444");
    EXPECT_EQ(form->problemTxt.lock()->text(), "") << "the player is mending it";
    EXPECT_TRUE(sentWith("withdraw").empty());

    auto deposit = openDeposit();
    type(deposit->DepositeAmount, "500");
    // The amount is valid and the code is empty, so the reason must name the code and not the
    // amount.
    deposit->OnUIClick("submit");
    EXPECT_EQ(deposit->problemTxt.lock()->text(), "Enter the code of your transfer.");
}

TEST_F(MoneyFormTest, EscapeClosesOnlyTheTopPopUp) {
    auto deposit = openDeposit();
    auto withdraw = openWithdraw();  // over the deposit form
    ASSERT_TRUE(deposit && withdraw);
    // The withdrawal form was opened last and is on top, so it takes the first press. If the key
    // reached both forms, the deposit form below would be gone as well.
    scene->backKey();
    advance(0.6);
    EXPECT_FALSE(node("WithdrawPopup"));
    EXPECT_TRUE(node("DepositPopup")) << "one press, one pop-up";
    scene->backKey();
    advance(0.6);
    EXPECT_FALSE(node("DepositPopup"));
}

TEST_F(MoneyFormTest, ADepositWithoutTheOperatorsNumberSaysWhatToDoInstead) {
    // Has to happen before the form opens, since that is when the number is read.
    gs->connection._config.mobileNumber.clear();
    auto form = openDeposit();
    EXPECT_EQ(form->mobileNumber.lock()->text(), "None yet: pay by crypto or try later");
    EXPECT_EQ(form->cryptoAddress.lock()->text(), "bc1qoperatoraddress000");
}

TEST_F(MoneyFormTest, ADepositsPaymentPageOpensOnlyOverHttps) {
    struct Case {
        json data;
        bool opened;
    };
    // The page opens only when both conditions hold, crypto 1 and an https address. The last case
    // has a good address but crypto 0, and the one before it has no address at all.
    const Case cases[] = {
        {{{"crypto", 1}, {"checkoutUrl", "https://pay.example.org/checkout/3"}}, true},
        {{{"crypto", 1}, {"checkoutUrl", "http://pay.example.org/checkout/3"}}, false},
        {{{"crypto", 1}, {"checkoutUrl", "javascript:alert(1)"}}, false},
        {{{"crypto", 1}, {"checkoutUrl", "file:///etc/passwd"}}, false},
        {{{"crypto", 1}}, false},
        {{{"crypto", 0}, {"checkoutUrl", "https://pay.example.org/checkout/3"}}, false},
    };
    for (const auto& c : cases) {
        // Cleared in each round so the count covers this answer alone.
        fakes.browser->opened.clear();
        answer("deposit", c.data, "success", "Your deposit request was received.");
        // The message is shown whether or not a page opens, so a refused address does not hide the
        // server's reply.
        EXPECT_EQ(lastAlertText(), "Your deposit request was received.") << c.data.dump();
        EXPECT_EQ(alerts().back()->Title.lock()->text(), "Deposit");
        EXPECT_EQ(fakes.browser->opened.size(), c.opened ? 1u : 0u) << c.data.dump();
    }
}

TEST_F(MoneyFormTest, ConversionOffersTheSlidersDiamondsOnceAndTheAnswerClosesIt) {
    // 12 diamonds from the login, the default rate of 100 chips a diamond.
    ChipStoreUI::Create(*DashboardUI::Inst);
    advance(0.6);
    ChipStoreUI::Inst->OnUIBtnClick("convert");
    advance(0.6);
    auto form = ConvertUI::Inst;
    ASSERT_TRUE(form);
    EXPECT_EQ(form->_mainTxt.lock()->text(), "Would you like to convert 1 diamond to 100 chips?");
    auto slider = form->_convertSlider.lock();
    EXPECT_FLOAT_EQ(slider->minValue(), 1);
    // The slider runs from one diamond up to all the player has, here 12.
    EXPECT_FLOAT_EQ(slider->maxValue(), 12);
    // Moving the slider rewrites both texts: 3 x 100 = 300 chips, and 12 - 3 = 9 diamonds left.
    slider->setValue(3);
    EXPECT_EQ(form->_mainTxt.lock()->text(), "Would you like to convert 3 diamonds to 300 chips?");
    EXPECT_EQ(form->_subTxt.lock()->text(), "You will have 9 diamonds left.");

    form->OnUIClick("yes");
    // The second press arrives before any answer and must not convert another three diamonds.
    form->OnUIClick("yes");
    auto dtoc = sentWith("DTOC");
    ASSERT_EQ(dtoc.size(), 1u);
    EXPECT_EQ(dtoc[0], (json{{"Coins", 3}}));
    EXPECT_TRUE(Preloader::Inst->isShowing());

    answer("DTOC", {{"Chips", 300}, {"Coins", 3}, {"totalChips", 12800}, {"totalCoins", 9}});
    advance(0.1);
    // The form closes on the answer, not on the press, so a refusal can still leave it open for
    // another try.
    EXPECT_EQ(ConvertUI::Inst, nullptr);
    EXPECT_EQ(gs->player.myProfile.userdiamonds, 9);
    EXPECT_EQ(DashboardUI::Inst->userDiamond->text(), "9");
    EXPECT_EQ(DashboardUI::Inst->userChip->text(), "12,800");
}

TEST_F(MoneyFormTest, ConversionNeedsMoreThanFourDiamonds) {
    ChipStoreUI::Create(*DashboardUI::Inst);
    advance(0.6);
    // Four is the highest number refused and five the lowest accepted. Four comes first because
    // five leaves the form open, and the check for no form would then fail.
    for (int64_t diamonds : {4, 5}) {
        // Written straight into the profile, which is where the check on Convert reads the
        // diamonds.
        gs->player.myProfile.userdiamonds = diamonds;
        ChipStoreUI::Inst->OnUIBtnClick("convert");
        advance(0.1);
        EXPECT_EQ(ConvertUI::Inst != nullptr, diamonds == 5) << diamonds;
        if (diamonds == 4) {
            EXPECT_EQ(lastAlertText(), "You don't have enough diamonds to convert.");
        }
    }
}

TEST_F(MoneyFormTest, ARefusedConversionLetsThePlayerTryAgain) {
    ChipStoreUI::Create(*DashboardUI::Inst);
    advance(0.6);
    ChipStoreUI::Inst->OnUIBtnClick("convert");
    advance(0.6);
    ConvertUI::Inst->OnUIClick("yes");
    answer("DTOC", json::object(), "error", "You don't have enough diamonds to convert.");
    // Only a successful answer closes the form.
    ASSERT_TRUE(ConvertUI::Inst);
    ConvertUI::Inst->OnUIClick("yes");
    // A second request shows that the refusal also lifted the block on repeated presses.
    EXPECT_EQ(sentWith("DTOC").size(), 2u);
}

// A click tells the player a press did something. Focusing and typing in a field, pressing the
// tab of the page already shown and pressing anything while the form shrinks away are silent;
// a Submit that is refused with a reason, a tab that changes the page and Copy click.
TEST_F(MoneyFormTest, TheFormsClickOnlyWhereAPressDoesSomething) {
    auto form = openDeposit();
    ASSERT_TRUE(form);
    struct Step {
        const char* what;
        std::function<void()> act;
        size_t clicks;
    };
    // The steps run in order on one form and build on each other: the amount typed early on is
    // what lets the later Submit go, and the last two steps need that Submit to have started the
    // closing.
    const Step steps[] = {
        {"focusing a field", [&] { tap(node("DepositeAmount")); }, 0},
        {"typing in it",
         [&] {
             // Types 5, deletes it and types 50, so the field ends up holding a valid amount. The
             // two refusals that follow are due to the missing code.
             scene->textInput("5");
             scene->keyDown(engine::Key::Backspace);
             scene->textInput("50");
         },
         0},
        {"Enter in it, refused", [&] { scene->keyDown(engine::Key::Enter); }, 0},
        {"a refused Submit", [&] { tap(node("SubmitBtn")); }, 1},
        {"the tab of the page shown", [&] { tap(node("MobileTab")); }, 0},
        {"the other tab", [&] { tap(node("CryptoTab")); }, 1},
        {"that tab again", [&] { tap(node("CryptoTab")); }, 0},
        {"Copy", [&] { tap(node("CopyAddress")); }, 1},
        {"back to the first page", [&] { tap(node("MobileTab")); }, 1},
        {"a Submit that goes",
         [&] {
             // Fills in the one thing still missing on the mobile page, which the step before has
             // brought back.
             type(form->Code, "TX1");
             tap(node("SubmitBtn"));
         },
         1},
        {"a second Submit while the form closes", [&] { tap(node("SubmitBtn")); }, 0},
        {"a tab while it closes", [&] { tap(node("CryptoTab")); }, 0},
    };
    for (const Step& step : steps) {
        // Cleared before each step, so the count holds only the sounds of that step.
        audio.clearPlayed();
        step.act();
        // Only one short frame passes between steps, so the form is still shrinking when the last
        // two presses arrive. A longer wait would test a form that is already gone.
        scene->tick(1.0 / 60);
        EXPECT_EQ(audio.played().size(), step.clicks) << step.what;
    }
    // The two refused attempts and the press during closing sent nothing.
    EXPECT_EQ(sentWith("deposit").size(), 1u);
}

TEST_F(MoneyFormTest, ADepositOffersCopyOnlyForWhatTheServerNamed) {
    gs->connection._config.mobileNumber.clear();
    auto form = openDeposit();
    ASSERT_TRUE(form);
    // With no number there is nothing to copy, so the button is hidden. The address has its own
    // button and keeps it.
    EXPECT_FALSE(form->copyNumber.lock()->activeSelf());
    EXPECT_TRUE(form->copyAddress.lock()->activeSelf());
}

}  // namespace
