/*
 * Builds the deposit form on top of MoneyForm, with a mobile money page and a crypto page. The
 * pages show where to pay, taken from the configuration, and collect what the player says was
 * sent. Submitting checks the fields against the chosen page, sends one deposit message and closes
 * the form without waiting for an answer. A failed check goes to refuse and sends nothing.
 */
#include "economy/deposit_popup.h"

#include "protocol/event_codes.h"
#include "state/gs.h"

std::shared_ptr<engine::Node> DepositPopup::Create(engine::Node& parent) {
    return parent.addChild<DepositPopup>("DepositPopup");
}

void DepositPopup::onAwake() {
    Inst = this;
    auto click = [self = ref<DepositPopup>()](const std::string& c) {
        if (auto s = self.lock()) s->OnUIClick(c);
    };
    // The frame must be built first: the two page nodes fetched next are used without a null
    // check.
    auto& panel = buildFrame("Deposit", 560, click);
    auto m = mObj.lock();
    auto c = cObj.lock();

    screens::addLabel(*m, "PayTo", "Send the amount to", -230, 90, 300, 40, 24, screens::palette::textDim,
                      engine::TextAlign::MiddleLeft);
    auto number = screens::addLabel(*m, "MobileNumber", "", 60, 90, 300, 40, 28, screens::palette::gold,
                                    engine::TextAlign::MiddleLeft);
    // The number is plain data from the configuration, so markup in it is not interpreted.
    number->setRichText(false);
    number->setBold(true);
    mobileNumber = number;
    copyNumber = screens::addButton(*m, "CopyNumber", "mobileText", "Copy", 320, 90, 110, 48,
                                    screens::palette::panelLight, click, 22);
    Code = addField(*m, "Code", "Payment code", "The code of your transfer", 10);
    DepositeAmount = addField(*m, "DepositeAmount", "Amount", "e.g. 500", -70);

    screens::addLabel(*c, "PayTo", "Pay to the address", -230, 90, 300, 40, 24, screens::palette::textDim,
                      engine::TextAlign::MiddleLeft);
    auto address = screens::addLabel(*c, "CryptoId", "", 60, 90, 300, 40, 20, screens::palette::gold,
                                     engine::TextAlign::MiddleLeft);
    address->setRichText(false);
    cryptoAddress = address;
    copyAddress = screens::addButton(*c, "CopyAddress", "cryptoText", "Copy", 320, 90, 110, 48,
                                     screens::palette::panelLight, click, 22);
    DepositeAmountCrypto = addField(*c, "DepositeAmountCrypto", "Amount", "e.g. 20", 10);

    screens::addButton(panel, "SubmitBtn", "submit", "Submit", 0, -200, 260, 64, screens::palette::green, click);
}

void DepositPopup::onStart() {
    // A server that names no number or address says so, and what to do, rather than leaving a
    // blank to pay to.
    auto shown = [](const std::string& s, const char* instead) { return s.empty() ? std::string(instead) : s; };
    if (GS::Inst) {
        const Config& config = GS::Inst->connection._config;
        if (auto t = mobileNumber.lock())
            t->setText(shown(config.mobileNumber, "None yet: pay by crypto or try later"));
        if (auto t = cryptoAddress.lock())
            t->setText(shown(config.CryptoId, "None yet: pay by mobile money or try later"));
        // Nothing to copy: no button that clicks and copies nothing.
        if (auto b = copyNumber.lock()) b->setActive(!config.mobileNumber.empty());
        if (auto b = copyAddress.lock()) b->setActive(!config.CryptoId.empty());
    }
    // This override replaces the base class's start step, so it has to be called from here.
    MoneyForm::onStart();
}

void DepositPopup::onDestroy() {
    if (Inst == this) Inst = nullptr;
}

// Page 0 is mobile money and page 1 is crypto, the same numbers submit compares with _index. The
// copy commands read the configuration and not the label, because the label may hold the "None
// yet" sentence instead of a number or address.
void DepositPopup::OnUIClick(const std::string& str) {
    if (closing_) return;
    if (str == "mobile") SelectType(0);
    else if (str == "crypto") SelectType(1);
    else if (str == "mobileText" && GS::Inst) GS::Inst->setClipboard(GS::Inst->connection._config.mobileNumber);
    else if (str == "cryptoText" && GS::Inst) GS::Inst->setClipboard(GS::Inst->connection._config.CryptoId);
    else if (str == "submit") submit();
    else if (str == "close") CloseSetting();
}

// The kind of deposit follows from the mobile amount: any text there means mobile, an empty field
// means crypto. The chosen page must then agree. With "500" typed on the mobile page and a code
// given, a mobile deposit goes out; with "500" left there and the crypto page open, it is refused,
// so a forgotten amount is not sent by mistake.
void DepositPopup::submit() {
    auto code = Code.lock();
    auto amount = DepositeAmount.lock();
    auto cryptoAmount = DepositeAmountCrypto.lock();
    // Without GS or one of the fields nothing is sent and the form stays open.
    if (!GS::Inst || !code || !amount || !cryptoAmount) return;
    const std::string& userId = GS::Inst->player.myProfile._id;
    if (!amount->text().empty()) {
        // While the mobile amount holds text, only a mobile deposit can go.
        if (_index != 0) return refuse("Clear the mobile money amount, or pay on the Mobile money page.");
        if (!economy::isValidAmount(amount->text())) return refuse(economy::kAmountRule);
        if (code->text().empty()) return refuse("Enter the code of your transfer.");
        // The amount travels as the text typed, not as a number, and "crypto" 0 marks a mobile
        // deposit.
        GS::Inst->SocketHandler_OnSocketEmit(
            transport::en::deposit,
            {{"crypto", 0}, {"code", code->text()}, {"amount", amount->text()}, {"userId", userId}});
    } else {
        // Here the mobile amount is empty, so being on the mobile page means no amount was
        // entered.
        if (_index != 1) return refuse("Enter the amount you sent.");
        if (!economy::isValidAmount(cryptoAmount->text())) return refuse(economy::kAmountRule);
        // A crypto deposit has no transfer code to give, so "code" goes out empty.
        GS::Inst->SocketHandler_OnSocketEmit(
            transport::en::deposit,
            {{"amount", cryptoAmount->text()}, {"userId", userId}, {"crypto", 1}, {"code", ""}});
    }
    // Reached only after a message was sent, since each refusal returns earlier and keeps what the
    // player typed on screen.
    CloseSetting();
}
