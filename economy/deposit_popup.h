#pragma once
// DepositPopup: a deposit request by mobile money (the payment code of a transfer made to the
// operator's number) or by crypto currency. The form checks its fields and sends "deposit"
// once; the server stores the request and answers with a message.
#include <memory>
#include <string>

#include "economy/money_form.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

class DepositPopup : public economy::MoneyForm {
public:
    static inline DepositPopup* Inst = nullptr;

    engine::Ref<engine::Text> mobileNumber;   // the operator's number to pay to
    engine::Ref<engine::Text> cryptoAddress;  // the operator's address to pay to
    engine::Ref<engine::InputField> Code, DepositeAmount, DepositeAmountCrypto;
    engine::Ref<engine::Node> copyNumber, copyAddress;  // shown only when there is something to copy

    static std::shared_ptr<engine::Node> Create(engine::Node& parent);
    void OnUIClick(const std::string& str);

    void onAwake() override;
    void onStart() override;
    void onDestroy() override;

private:
    void submit();
};
