#pragma once
// The desktop billing's payment sheet: what is bought, its price, Pay or Cancel. It stands in
// for the phone store's own sheet, sits above everything and runs on real time.
#include <functional>
#include <memory>
#include <string>

#include "engine/node.h"
#include "platform/billing_desktop.h"

class PaymentSheet : public engine::Node {
public:
    // Opens the sheet for a product as the topmost child of `root`.
    static std::shared_ptr<PaymentSheet> Open(engine::Node& root, const std::string& sku,
                                              platform::DesktopBilling::PromptDone done);
    // The prompt the desktop billing asks through, opening the sheet under `root`.
    static platform::DesktopBilling::Prompt PromptUnder(engine::Ref<engine::Node> root);

    void OnSheetBtnClick(const std::string& command);

    void onAwake() override;
    void onDestroy() override;

private:
    void fill(const std::string& sku);
    void finish(bool paid);
    platform::DesktopBilling::PromptDone done_;
    engine::Ref<engine::Node> box_;
};
