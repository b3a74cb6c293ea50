#pragma once
// WithdrawPopup: a payout request to a mobile number or a crypto address. The form checks the
// amount and that the destination is filled in, and sends "withdraw" once; the server checks
// the rest and holds the chips for the operator.
#include <memory>
#include <string>

#include "economy/money_form.h"
#include "engine/ui/input_field.h"

class WithdrawPopup : public economy::MoneyForm {
public:
    static inline WithdrawPopup* Inst = nullptr;

    engine::Ref<engine::InputField> mobileNumber, CryptoId, DepositeAmount;

    static std::shared_ptr<engine::Node> Create(engine::Node& parent);
    void OnUIClick(const std::string& str);

    void onAwake() override;
    void onDestroy() override;

private:
    void submit();
};
