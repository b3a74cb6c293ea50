/*
 * Translates one word of a script into a press on whichever economy screen is open. The checks run
 * from the payment sheet through the smaller screens to the stores, and the first screen that
 * accepts the word ends the search. That order matters for shared words: "close" reaches the
 * free-diamonds screen or a money form before the store, and "collect" reaches the extra gift
 * before the roulette. The result tells the caller whether the step was taken.
 */
#include "economy/economy_script.h"

#include "economy/chip_store_ui.h"
#include "economy/convert_ui.h"
#include "economy/deposit_popup.h"
#include "economy/diamond_ui.h"
#include "economy/extra_gift_ui.h"
#include "economy/freechip_ui.h"
#include "economy/payment_sheet.h"
#include "economy/roulete_ui.h"
#include "economy/spin_wheel.h"
#include "economy/withdraw_popup.h"
#include "engine/scene.h"
#include "engine/ui/input_field.h"

namespace economy {

namespace {

// Splits at the first '=', so "Code=A=1" types "A=1" into the field named Code. "Code=" empties
// it. A step without '=' or with an unknown field name returns false and is tried as a button
// word.
bool typeInto(engine::Node* form, const std::string& step) {
    const auto eq = step.find('=');
    if (!form || eq == std::string::npos) return false;
    auto field = form->findDescendant<engine::InputField>(step.substr(0, eq));
    if (!field) return false;
    field->setText(step.substr(eq + 1));
    return true;
}

}  // namespace

bool PressStep(const std::string& step) {
    auto* scene = engine::Scene::current();
    // The sheet claims just its own two words. Other steps carry on to the screens below even
    // while it is open.
    if (auto sheet = scene ? scene->root()->findDescendant<PaymentSheet>("PaymentSheet") : nullptr) {
        if (step == "pay" || step == "cancel") {
            sheet->OnSheetBtnClick(step);
            return true;
        }
    }
    if (ConvertUI::Inst && (step == "yes" || step == "no")) {
        ConvertUI::Inst->OnUIClick(step);
        return true;
    }
    if (FreechipUI::Inst && (step == "watch" || step == "close")) {
        FreechipUI::Inst->OnUIClick(step);
        return true;
    }
    if (ExtraGiftUI::Inst && (step == "gift" || step == "collect")) {
        ExtraGiftUI::Inst->OnUIClick(step);
        return true;
    }
    if (RouleteUI::Inst) {
        if (step == "spin") {
            if (auto w = RouleteUI::Inst->wheel()) w->OnSpinBtnClick();
            // Counts as taken even when the wheel cannot be found.
            return true;
        }
        if (step == "share" || step == "collect") {
            RouleteUI::Inst->OnCollectBonusBtnClick(step);
            return true;
        }
    }
    if (step == "roulette") {
        RouleteUI::OpenOverDashboard();
        return true;
    }
    for (economy::MoneyForm* form : {static_cast<economy::MoneyForm*>(DepositPopup::Inst),
                                     static_cast<economy::MoneyForm*>(WithdrawPopup::Inst)}) {
        if (!form) continue;
        if (typeInto(form, step)) return true;
        if (step == "mobile" || step == "crypto" || step == "submit" || step == "close") {
            // The loop holds base pointers for the typing, while the press handler belongs to the
            // concrete forms, so the pointer is compared to find which one this is.
            if (DepositPopup::Inst == form) DepositPopup::Inst->OnUIClick(step);
            else WithdrawPopup::Inst->OnUIClick(step);
            return true;
        }
    }
    // The number is an index from 0: "buy0" is the first pack and "buy2" the third. A bare "buy"
    // is passed over by the length test.
    if (step.rfind("buy", 0) == 0 && step.size() > 3 && std::isdigit(static_cast<unsigned char>(step[3]))) {
        const size_t i = static_cast<size_t>(std::stoi(step.substr(3)));
        // An index past the end of the diamond store is tried on the chip store instead. Within
        // range the step counts as taken even if the cell has gone.
        if (DiamondUI::Inst && i < DiamondUI::Inst->_cellList.size()) {
            if (auto c = DiamondUI::Inst->_cellList[i].lock()) c->OnBuyBtnClick();
            return true;
        }
        if (ChipStoreUI::Inst && i < ChipStoreUI::Inst->_cellList.size()) {
            if (auto c = ChipStoreUI::Inst->_cellList[i].lock()) c->OnBuyBtnClick();
            return true;
        }
    }
    if (ChipStoreUI::Inst && (step == "convert" || step == "close")) {
        ChipStoreUI::Inst->OnUIBtnClick(step);
        return true;
    }
    if (DiamondUI::Inst && (step == "free" || step == "close")) {
        DiamondUI::Inst->OnDiamondUIBtnClick(step);
        return true;
    }
    // The word is unknown here, or the screen it belongs to is not open.
    return false;
}

}  // namespace economy
