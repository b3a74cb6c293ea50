/*
 * Shows the packs on sale as a row of cells in a window that slides up over the dashboard. Create
 * makes the screen, onAwake builds the window with an empty row, onStart starts the slide, and
 * SetDiamondDetails then fills the row from the server's list. A cell keeps its pack record in
 * _detail, writes it out in Init and passes it to InAppPurchase when its button is pressed.
 * ManageUIEventSys(false) is called on the dashboard when a slide begins and true when it ends,
 * and onDestroy calls true again for the ways out that skip the end of a slide.
 */
#include "economy/diamond_ui.h"

#include "economy/freechip_ui.h"
#include "economy/in_app_purchase.h"
#include "engine/tween.h"
#include "lobby/dashboard_ui.h"
#include "screens/popup_shell.h"

namespace {

constexpr float kCellW = 200, kCellH = 300;

}  // namespace

// ---- DiamondCell

void DiamondCell::onAwake() {
    setSize(kCellW, kCellH);
    screens::addPanel(*this, "CellBg", 0, 0, kCellW, kCellH, screens::palette::panelLight, 20)->setRaycastTarget(false);
    auto offer = screens::addPanel(*this, "Offer", 0, 122, 150, 34, screens::palette::red, 17);
    auto pct = screens::addLabel(*offer, "OfferTxt", "", 0, 0, 150, 34, 20);
    pct->setBold(true);
    // Rich text is off for the labels Init fills from the pack record, so a tag inside a value
    // shows as plain characters.
    pct->setRichText(false);
    _offerPrecentage = pct;
    screens::addIcon(*this, "Diamond", "diamond", 0, 50, 90, 90);
    auto amount = screens::addLabel(*this, "Amount", "", 0, -22, kCellW - 16, 30, 22, screens::palette::textDim);
    amount->setRichText(false);
    _Amount = amount;
    auto total = screens::addLabel(*this, "TotalAmount", "", 0, -58, kCellW - 16, 40, 32, screens::palette::gold);
    total->setBold(true);
    total->setRichText(false);
    _TotalAmount = total;
    auto buy = screens::addButton(*this, "BuyBtn", "buy", "", 0, -112, 160, 52, screens::palette::green,
                                  [self = ref<DiamondCell>()](const std::string&) {
                                      if (auto c = self.lock()) c->OnBuyBtnClick();
                                  });
    // The button is made without a caption because its label is the price. If there is no label,
    // _Price stays empty and Init passes over it.
    if (auto label = screens::buttonLabel(*buy)) {
        label->setRichText(false);
        _Price = label;
    }
}

// Needs _detail set and onAwake done; without a record the labels stay blank. A pack of 1000 chips
// with 200 extra shows 1000 as the amount and 1200 as the total.
void DiamondCell::Init() {
    if (!_detail) return;
    if (auto t = _Amount.lock()) t->setText(FormatNumber(_detail->chips));
    if (auto t = _offerPrecentage.lock()) t->setText(_detail->percentage + " Extra");
    if (auto t = _TotalAmount.lock()) t->setText(FormatNumber(_detail->chips + _detail->extrachips));
    if (auto t = _Price.lock()) t->setText(_detail->price);
}

void DiamondCell::OnBuyBtnClick() { InAppPurchase::BuyPressed(_detail); }

// ---- DiamondUI

std::shared_ptr<engine::Node> DiamondUI::Create(engine::Node& parent) {
    // The old store goes at once rather than later: its onDestroy calls ManageUIEventSys(true),
    // which would otherwise undo the false that the new store's onAwake calls.
    if (Inst) Inst->destroyImmediate();
    return parent.addChild<DiamondUI>("DiamondUI");
}

void DiamondUI::onAwake() {
    Inst = this;
    setSize(1280, 720);
    // Starts 550 units below its place; onStart moves it to 0 and "close" sends it back to the
    // same depth.
    setLocalPosition(0, -550);
    auto click = [self = ref<DiamondUI>()](const std::string& c) {
        if (auto s = self.lock()) s->OnDiamondUIBtnClick(c);
    };
    auto window = screens::addPopup(*this, {.panel = "Window",
                                            .title = "Diamond Store",
                                            .w = 1180,
                                            .h = 560,
                                            .look = screens::storeLook(screens::palette::purple),
                                            .onClose = click})
                      .panel;
    screens::addButton(*window, "FreeBtn", "free", "Free diamonds", -410, 240, 260, 56, screens::palette::gold, click,
                       22);
    if (auto b = window->findDescendant<engine::Button>("FreeBtn"))
        if (auto l = screens::buttonLabel(*b)) l->setColor(screens::palette::dark);
    _diamondCellParent = window->addChild<engine::Node>("Cells");
    if (auto p = _diamondCellParent.lock()) p->setLocalPosition(0, -30);
    if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(false);
}

void DiamondUI::onStart() {
    engine::Tween::localMove(shared_from_this(), {0, 0, 0}, 0.5f);
    // The delay equals the slide's 0.5 s. The call has a name so that "close" can cancel it.
    invoke("EnableDashboard", 0.5f, [] {
        if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(true);
    });
}

void DiamondUI::onDestroy() {
    if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(true);
    // A newer store may already have taken Inst, so it is cleared only while it still points here.
    if (Inst == this) Inst = nullptr;
}

// Call it once per store, after onAwake has made the parent: cells are appended and earlier ones
// stay. Anything but an array is ignored.
void DiamondUI::SetDiamondDetails(const nlohmann::json& _packDetails) {
    auto parent = _diamondCellParent.lock();
    if (!parent || !_packDetails.is_array()) return;
    const size_t count = _packDetails.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<engine::Node> made = _diamondcellPrefeb ? _diamondcellPrefeb(*parent) : nullptr;
        auto cell = std::dynamic_pointer_cast<DiamondCell>(made);
        // Used when no template is set, or when the template makes something other than a
        // DiamondCell.
        if (!cell) cell = parent->addChild<DiamondCell>("DiamondCell" + std::to_string(i));
        // Centres the row with a step of 218, the cell's width plus a gap of 18. Three packs stand
        // at -218, 0 and 218; four at -327, -109, 109 and 327.
        cell->setLocalPosition((static_cast<float>(i) - (static_cast<float>(count) - 1) / 2.0f) * (kCellW + 18), 0);
        // The record has to be in place before Init, which reads it.
        cell->_detail = DiamondStore::FromJson(_packDetails[i]);
        cell->Init();
        _cellList.push_back(cell);
    }
}

void DiamondUI::OnDiamondUIBtnClick(const std::string& str) {
    if (closing_) return;
    if (str == "free") {
        if (GS::Inst && GS::Inst->templates.freechipPrefeb) GS::Inst->templates.freechipPrefeb(*this);
        else FreechipUI::Create(*this);
    } else if (str == "close") {
        closing_ = true;
        // When the store is closed within its first half second, the pending call would switch the
        // dashboard back on in the middle of the slide down.
        cancelInvoke("EnableDashboard");
        if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(false);
        engine::Tween::localMove(shared_from_this(), {0, -550, 0}, 0.5f)->onComplete([self = ref<DiamondUI>()] {
            if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(true);
            if (auto s = self.lock()) s->destroy();
        });
    }
}
