/*
 * Shows a product with Pay and Cancel and answers the waiting billing callback with true or false.
 * The prompt made by PromptUnder opens the sheet, which builds its controls in onAwake and then
 * gets its texts from fill. Both buttons lead to finish, and any other end of the sheet reaches
 * onDestroy. The two share done_, which whichever runs first empties, so the callback is called
 * once.
 */
#include "economy/payment_sheet.h"

#include "economy/in_app_purchase.h"
#include "engine/tween.h"
#include "screens/popup_shell.h"
#include "state/gs.h"

std::shared_ptr<PaymentSheet> PaymentSheet::Open(engine::Node& root, const std::string& sku,
                                                 platform::DesktopBilling::PromptDone done) {
    // fill looks for its labels under box_, so onAwake must have built the panel before fill runs.
    auto sheet = root.addChild<PaymentSheet>("PaymentSheet");
    sheet->done_ = std::move(done);
    sheet->setAsLastSibling();
    sheet->fill(sku);
    return sheet;
}

platform::DesktopBilling::Prompt PaymentSheet::PromptUnder(engine::Ref<engine::Node> root) {
    return [root](const std::string& sku, platform::DesktopBilling::PromptDone done) {
        auto r = root.lock();
        if (!r) {
            // With the root gone no sheet can open, so the purchase is answered as not paid
            // instead of being left waiting.
            done(false);
            return;
        }
        Open(*r, sku, std::move(done));
    };
}

void PaymentSheet::onAwake() {
    setSize(1280, 720);
    screens::addPopup(*this, {.dim = 0.6f});
    auto box = screens::addPanel(*this, "Sheet", 0, -70, 760, 460, engine::Color::rgba8(246, 247, 250), 28);
    box_ = box;
    screens::addLabel(*box, "Store", "Local store", -200, 185, 300, 40, 24, screens::palette::grey,
                      engine::TextAlign::MiddleLeft)
        ->setBold(true);
    screens::addLabel(*box, "Account", "Paid from this computer's test wallet", 80, 185, 420, 40, 18,
                      screens::palette::grey, engine::TextAlign::MiddleRight);
    screens::addPanel(*box, "Rule", 0, 160, 700, 2, engine::Color::rgba8(210, 214, 220), 0);
    screens::addIcon(*box, "Icon", "coins", -270, 70, 120, 110);
    auto item =
        screens::addLabel(*box, "Item", "", 40, 95, 480, 50, 32, screens::palette::dark, engine::TextAlign::MiddleLeft);
    item->setBold(true);
    // The item, SKU and price are data, so they are drawn literally and not read as markup.
    item->setRichText(false);
    auto sku =
        screens::addLabel(*box, "Sku", "", 40, 50, 480, 36, 20, screens::palette::grey, engine::TextAlign::MiddleLeft);
    sku->setRichText(false);
    screens::addLabel(*box, "PriceLabel", "Price", -240, -40, 200, 40, 26, screens::palette::dark,
                      engine::TextAlign::MiddleLeft);
    auto price = screens::addLabel(*box, "Price", "", 200, -40, 280, 40, 30, screens::palette::dark,
                                   engine::TextAlign::MiddleRight);
    price->setBold(true);
    price->setRichText(false);
    auto click = [self = ref<PaymentSheet>()](const std::string& c) {
        if (auto s = self.lock()) s->OnSheetBtnClick(c);
    };
    screens::addButton(*box, "Cancel", "cancel", "Cancel", -170, -160, 280, 70, screens::palette::grey, click);
    screens::addButton(*box, "Pay", "pay", "Pay", 170, -160, 280, 70, screens::palette::green, click);
    // The slide starts below the canvas: a box 460 high centred at -600 has its top at -370, under
    // the bottom edge at -360.
    box->setLocalPosition(0, -600);
    engine::Tween::localMove(box, {0, -70, 0}, 0.3f)
        ->setEasing(engine::Trans::Expo, engine::Ease::Out)
        ->setIgnoreTimeScale();
}

void PaymentSheet::fill(const std::string& sku) {
    auto box = box_.lock();
    if (!box) return;
    // Without a matching store record the sheet still opens, with the SKU as the item name and no
    // price.
    std::string item = sku, price;
    bool diamonds = sku.find("diamond") != std::string::npos;
    // The record must be for this SKU, or the sheet would show the price of another pack.
    if (InAppPurchase::Inst && InAppPurchase::Inst->_tmpDetail && InAppPurchase::Inst->_tmpDetail->sku_Name == sku) {
        const auto& detail = InAppPurchase::Inst->_tmpDetail;
        price = detail->price;
        if (auto p = std::dynamic_pointer_cast<PackStore>(detail)) item = FormatNumber(p->chips) + " chips";
        // The extra diamonds are part of the amount shown: 100 plus 20 extra reads as 120.
        if (auto d = std::dynamic_pointer_cast<DiamondStore>(detail))
            item = FormatNumber(d->chips + d->extrachips) + " diamonds";
    }
    if (auto t = box->findChild<engine::Text>("Item")) t->setText(item);
    if (auto t = box->findChild<engine::Text>("Sku")) t->setText(sku);
    if (auto t = box->findChild<engine::Text>("Price")) t->setText(price);
    if (auto pay = box->findChild<engine::Button>("Pay"))
        if (auto l = screens::buttonLabel(*pay)) l->setText(price.empty() ? "Pay" : "Pay " + price);
    if (diamonds)
        if (auto icon = box->findChild<engine::Image>("Icon"))
            if (auto s = screens::optionalSprite("Economy/", "diamond")) icon->setSprite(s);
}

void PaymentSheet::onDestroy() {
    // Closed some other way (the scene went down): nothing was paid.
    if (done_) {
        auto done = std::move(done_);
        // A moved-from std::function has no guaranteed state, so the member is emptied explicitly.
        done_ = nullptr;
        done(false);
    }
}

void PaymentSheet::OnSheetBtnClick(const std::string& command) {
    if (command == "pay") finish(true);
    else if (command == "cancel") finish(false);
}

void PaymentSheet::finish(bool paid) {
    // The callback leaves the member before destroy, or onDestroy would answer false for a paid
    // sheet. A second click then finds it empty and reports nothing.
    auto done = std::move(done_);
    done_ = nullptr;
    destroy();
    if (done) done(paid);
}
