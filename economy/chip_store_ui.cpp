/*
 * Builds the chip store popup and its grid of packs. Create puts up the frame with an empty cell
 * holder, and SetStoreDetails then fills it, one cell per element of the server's array. Each cell
 * keeps its parsed pack, draws itself from it in Init and passes it to InAppPurchase when bought.
 * The dashboard's input is switched off while the store fades in and again while it fades out, so
 * each path that switches it off has a matching one that switches it on.
 */
#include "economy/chip_store_ui.h"

#include "economy/convert_ui.h"
#include "economy/in_app_purchase.h"
#include "engine/tween.h"
#include "lobby/dashboard_ui.h"
#include "screens/alert_ui.h"
#include "screens/popup_shell.h"

namespace {

constexpr int kColumns = 4;
constexpr float kCellW = 250, kCellH = 220;

}  // namespace

// ---- StoreCell

void StoreCell::onAwake() {
    // Builds the cell with blank texts and both bonus tags hidden. Init fills it in once the pack
    // is set, so it must come after _detail is assigned.
    setSize(kCellW, kCellH);
    _storecellSprites = {screens::palette::panelLight, engine::Color::rgba8(60, 46, 100),
                         engine::Color::rgba8(24, 84, 70)};
    _buycellSprites = {screens::palette::green, screens::palette::blue, screens::palette::purple};
    auto bg = screens::addPanel(*this, "CellBg", 0, 0, kCellW, kCellH, _storecellSprites[0], 20);
    bg->setRaycastTarget(false);
    _storeCellBg = bg;
    coin1Obj = screens::addIcon(*this, "Coin1", "coins", -40, 28, 100, 84);
    coin2Obj = screens::addIcon(*this, "Coin2", "chip", 45, 28, 70, 70);
    auto spin = screens::addPanel(*this, "Roulette", 72, 88, 90, 30, screens::palette::red, 15);
    screens::addLabel(*spin, "Txt", "+ Spin", 0, 0, 90, 30, 18)->setBold(true);
    spin->setActive(false);
    roulletObj = spin;
    auto box = screens::addPanel(*this, "MagicBox", 72, 88, 90, 30, screens::palette::purple, 15);
    screens::addLabel(*box, "Txt", "+ Gift", 0, 0, 90, 30, 18)->setBold(true);
    box->setActive(false);
    magicboxObj = box;
    auto amount = screens::addLabel(*this, "Amount", "", 0, -32, kCellW - 20, 40, 30, screens::palette::gold);
    amount->setBold(true);
    // The amount and the price come from pack data, so they are shown as plain text and markup
    // characters in them stay literal.
    amount->setRichText(false);
    _Amount = amount;
    auto buy = screens::addButton(*this, "BuyBtn", "buy", "", 0, -80, 180, 50, _buycellSprites[0],
                                  [self = ref<StoreCell>()](const std::string&) {
                                      if (auto c = self.lock()) c->OnBuyBtnClick();
                                  });
    _buynowBg = buy;
    if (auto label = screens::buttonLabel(*buy)) {
        label->setRichText(false);
        _Price = label;
    }
}

// Finds the cell's place among its parent's children and takes its colours by remainder: with
// three colours, the fourth cell (place 3) gets colour 0 again. The cell must already be in the
// parent, otherwise the place stays 0. Without a pack the colours are still set but the texts and
// tags are left alone.
void StoreCell::Init() {
    int position = 0;
    if (auto* p = parent()) {
        const auto& siblings = p->children();
        for (size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i].get() == this) position = static_cast<int>(i);
    }
    if (auto bg = _storeCellBg.lock(); bg && !_storecellSprites.empty())
        bg->setColor(_storecellSprites[static_cast<size_t>(position) % _storecellSprites.size()]);
    if (auto bg = _buynowBg.lock(); bg && !_buycellSprites.empty())
        bg->setColor(_buycellSprites[static_cast<size_t>(position) % _buycellSprites.size()]);
    if (!_detail) return;
    if (auto t = _Amount.lock()) t->setText(FormatNumber(_detail->chips));
    if (auto t = _Price.lock()) t->setText(_detail->price);
    auto show = [](const engine::Ref<engine::Node>& r, bool on) {
        if (auto n = r.lock()) n->setActive(on);
    };
    // Gift 0 swaps the coins icon for the spin tag, and gift 1 swaps the chip icon for the gift
    // tag; any other id keeps both icons and shows no tag.
    if (_detail->giftId == 0) {
        show(coin1Obj, false);
        show(roulletObj, true);
    } else if (_detail->giftId == 1) {
        show(coin2Obj, false);
        show(magicboxObj, true);
    }
}

void StoreCell::OnBuyBtnClick() { InAppPurchase::BuyPressed(_detail); }

// ---- ChipStoreUI

std::shared_ptr<engine::Node> ChipStoreUI::Create(engine::Node& parent) {
    // One store at a time: a new list replaces the open one.
    if (Inst) Inst->destroyImmediate();
    // The screen comes back without packs; SetStoreDetails has to be called to add them.
    return parent.addChild<ChipStoreUI>("ChipStoreUI");
}

void ChipStoreUI::onAwake() {
    Inst = this;
    setSize(1280, 720);
    auto click = [self = ref<ChipStoreUI>()](const std::string& c) {
        if (auto s = self.lock()) s->OnUIBtnClick(c);
    };
    auto shell = screens::addPopup(*this, {.group = "BlurBG",
                                           .dim = screens::kStoreDim,
                                           .panel = "Window",
                                           .title = "Chip Store",
                                           .w = 1140,
                                           .h = 620,
                                           .look = screens::storeLook(screens::palette::green),
                                           .onClose = click});
    _blurBG = shell.group;
    auto window = shell.panel;
    screens::addButton(*window, "ConvertBtn", "convert", "Diamonds to chips", -390, 270, 300, 56,
                       screens::palette::blue, click, 22);
    _storeCellParent = window->addChild<engine::Node>("Cells");
    if (auto p = _storeCellParent.lock()) p->setLocalPosition(0, -30);
    // Blocks the dashboard while the store appears; onStart lifts this after half a second, as
    // long as the fade.
    if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(false);
}

void ChipStoreUI::onStart() {
    engine::Tween::value(shared_from_this(), 0, 1, 0.5f, [this](float v) {
        if (auto bg = _blurBG.lock()) bg->setAlpha(v);
    })->setEasing(engine::Trans::Expo, engine::Ease::Out);
    invoke("EnableDashboard", 0.5f, [] {
        if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(true);
    });
}

void ChipStoreUI::onDestroy() {
    // Switches the dashboard back on even when the store is removed before its delayed call or
    // closing fade has done so.
    if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(true);
    // Cleared only if it still points here, so the end of an old store cannot wipe out a newer
    // one.
    if (Inst == this) Inst = nullptr;
}

void ChipStoreUI::SetStoreDetails(const nlohmann::json& _packDetails) {
    auto parent = _storeCellParent.lock();
    if (!parent || !_packDetails.is_array()) return;
    const size_t count = _packDetails.size();
    // Division rounded up: 6 packs in 4 columns give (6 + 3) / 4 = 2 rows.
    const int rows = static_cast<int>((count + kColumns - 1) / kColumns);
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<engine::Node> made = _storecellPrefeb ? _storecellPrefeb(*parent) : nullptr;
        // A template may return null or a node of another type; either way a plain StoreCell is
        // added instead.
        auto cell = std::dynamic_pointer_cast<StoreCell>(made);
        if (!cell) cell = parent->addChild<StoreCell>("StoreCell" + std::to_string(i));
        const int row = static_cast<int>(i) / kColumns, column = static_cast<int>(i) % kColumns;
        // The last row may be short, and each row is centred on its own count. With 6 packs the
        // second row holds 2, at x = -135 and 135, while the full first row starts at -405; the
        // rows lie at y = 120 and -120.
        const int inRow = std::min<int>(kColumns, static_cast<int>(count) - row * kColumns);
        cell->setLocalPosition((static_cast<float>(column) - (inRow - 1) / 2.0f) * (kCellW + 20),
                               ((rows - 1) / 2.0f - static_cast<float>(row)) * (kCellH + 20));
        // The pack must be set before Init, which reads the chips, price and gift from it.
        cell->_detail = PackStore::FromJson(_packDetails[i]);
        cell->Init();
        _cellList.push_back(cell);
    }
}

void ChipStoreUI::OnUIBtnClick(const std::string& str) {
    // Once closing has begun, further clicks are ignored, so the fade cannot start twice.
    if (closing_) return;
    if (str == "convert") {
        const long long diamonds = GS::Inst ? GS::Inst->player.myProfile.userdiamonds : 0;
        // At least 5 diamonds are needed to open the conversion; with 4 or fewer, or without GS,
        // the alert appears.
        if (diamonds > 4) {
            if (convertPrefeb) convertPrefeb(*this);
            else ConvertUI::Create(*this);
        } else {
            AlertUI::Show(*this, "Alert", "You don't have enough diamonds to convert.", {2});
        }
    } else if (str == "close") {
        closing_ = true;
        if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(false);
        // If the store is closed within its first half second, the opening's delayed call is still
        // pending and would switch the dashboard on in the middle of the fade.
        cancelInvoke("EnableDashboard");
        engine::Tween::value(shared_from_this(), 1, 0, 0.4f,
                             [this](float v) {
                                 if (auto bg = _blurBG.lock()) bg->setAlpha(v);
                             })
            ->setEasing(engine::Trans::Expo, engine::Ease::Out)
            ->onComplete([self = ref<ChipStoreUI>()] {
                if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(true);
                // The store is removed only after the fade, through a weak reference in case it
                // has already gone.
                if (auto s = self.lock()) s->destroy();
            });
    }
}
