/*
 * Builds the payout form and turns its clicks into one request. onAwake gives the frame and the
 * Submit button the same handler, which leads to OnUIClick; that switches the destination type,
 * submits or closes. submit reads only the field of the chosen type, and a refused input returns
 * before anything is sent.
 */
#include "economy/withdraw_popup.h"

#include "protocol/event_codes.h"
#include "state/gs.h"

std::shared_ptr<engine::Node> WithdrawPopup::Create(engine::Node& parent) {
    return parent.addChild<WithdrawPopup>("WithdrawPopup");
}

void WithdrawPopup::onAwake() {
    Inst = this;
    // The handler locks a Ref on each click instead of keeping a bare pointer, so a click after
    // the popup is gone does nothing.
    auto click = [self = ref<WithdrawPopup>()](const std::string& c) {
        if (auto s = self.lock()) s->OnUIClick(c);
    };
    auto& panel = buildFrame("Withdraw", 520, click);
    mobileNumber = addField(*mObj.lock(), "MobileNumber", "Mobile number", "+254 700 000000", 60);
    CryptoId = addField(*cObj.lock(), "CryptoId", "Crypto address", "Your wallet's address", 60);
    DepositeAmount = addField(panel, "DepositeAmount", "Chips", "e.g. 1000", -30);
    screens::addButton(panel, "SubmitBtn", "submit", "Submit", 0, -170, 260, 64, screens::palette::green, click);
}

void WithdrawPopup::onDestroy() {
    // A newer popup may already have taken Inst; only the current holder clears it.
    if (Inst == this) Inst = nullptr;
}

void WithdrawPopup::OnUIClick(const std::string& str) {
    // With closing_ set, a second tap on Submit sends no second request.
    if (closing_) return;
    if (str == "mobile") SelectType(0);
    else if (str == "crypto") SelectType(1);
    else if (str == "submit") submit();
    else if (str == "close") CloseSetting();
}

void WithdrawPopup::submit() {
    auto amount = DepositeAmount.lock();
    auto number = mobileNumber.lock();
    auto address = CryptoId.lock();
    if (!GS::Inst || !amount || !number || !address) return;
    if (!economy::isValidAmount(amount->text())) return refuse(economy::kAmountRule);
    nlohmann::json data = {{"crypto", _index == 1 ? 1 : 0}, {"userId", GS::Inst->player.myProfile._id}};
    if (_index == 1) {
        if (address->text().empty()) return refuse("Enter your wallet's address.");
        data["cryptoID"] = address->text();
    } else {
        if (number->text().empty()) return refuse("Enter your mobile number.");
        data["mobilenumber"] = number->text();
    }
    // The amount goes out as the typed text, not as a number.
    data["amount"] = amount->text();
    GS::Inst->SocketHandler_OnSocketEmit(transport::en::withdraw, data);
    CloseSetting();
}
