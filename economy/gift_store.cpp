/*
 * Lets a player pick a gift from the table's catalogue, sorted under three tabs. Open reuses the
 * store that is up or makes one, and InitList copies the catalogue and sets the mode: opened from
 * a seat it has a close button, otherwise a countdown closes it. fill builds the cells of the
 * current tab and layoutCells places them. A pressed cell comes back through choose, which marks
 * it and sends its id to the server. Closing runs through OpenScreen(false), which blocks further
 * choices while the store fades out.
 */
#include "economy/gift_store.h"

#include <algorithm>
#include <cmath>

#include "engine/tween.h"
#include "protocol/event_codes.h"
#include "screens/popup_shell.h"
#include "screens/style.h"
#include "state/gs.h"

namespace {

constexpr float kBoxW = 860, kBoxH = 560;
constexpr int kColumns = 6;
constexpr float kCellGap = 10;
constexpr float kListW = 780, kListH = 320;
// These strings serve as the button's command, as the gift type fill compares with and as the
// order of the tabs. kTabCaptions has to keep the same order.
const char* const kTabs[] = {"car", "drink", "food"};
const char* const kTabCaptions[] = {"Cars", "Drinks", "Foods"};

std::string countdownText(int seconds) { return "The store closes in " + CountOf(seconds, "second") + "."; }

}  // namespace

std::shared_ptr<engine::Node> GiftStore::Create(engine::Node& parent) {
    return parent.addChild<GiftStore>("GiftStore");
}

// A store that is fading out counts as closed, so Open makes a new one instead of filling one
// about to vanish.
std::shared_ptr<GiftStore> GiftStore::openStore() {
    auto s = Inst.lock();
    if (!s || s->isDestroyed() || s->isPendingDestroy() || s->closing_) return nullptr;
    return s;
}

std::shared_ptr<GiftStore> GiftStore::Open(engine::Node& parent, int time, bool isFromProfile) {
    if (auto open = openStore()) {
        // One store at a time: the server's timed choice takes over a store a seat opened.
        if (!isFromProfile) open->InitList(time, false);
        return open;
    }
    std::shared_ptr<GiftStore> store;
    if (GS::Inst && GS::Inst->templates.giftStoreUI)
        store = std::dynamic_pointer_cast<GiftStore>(GS::Inst->templates.giftStoreUI(parent));
    // Also reached when the template makes something else. The static cast holds because Create
    // adds a GiftStore.
    if (!store) store = std::static_pointer_cast<GiftStore>(Create(parent));
    store->InitList(time, isFromProfile);
    return store;
}

void GiftStore::onAwake() {
    Inst = ref<GiftStore>();
    setSize(1280, 720);
    screens::PanelLook look = screens::kBoxLook;
    look.titleInset = 160;
    look.titleFont = 32;
    auto click = [self = ref<GiftStore>()](const std::string& c) {
        if (auto s = self.lock()) s->onBuddieOptionCLick(c);
    };
    auto shell = screens::addPopup(*this, {.group = "BlurBG",
                                           .backdrop = "Backdrop",
                                           .panel = "Rect",
                                           .title = "Send a gift to the table",
                                           .w = kBoxW,
                                           .h = kBoxH,
                                           .look = look,
                                           .onClose = click});
    _blurBG = shell.group;
    auto box = shell.panel;
    // Hidden until InitList decides the mode, because a timed store has no close button.
    shell.close->setActive(false);
    btnClose = shell.close;

    // Entry 0 is the picture of the selected tab and entry 1 that of the others; showTabs relies
    // on this order.
    activeTabs = {screens::optionalSprite("UI/", "tab_on"), screens::optionalSprite("UI/", "tab_off")};
    for (int i = 0; i < 3; ++i) {
        auto tab = box->addChild<engine::Button>(std::string("Tab_") + kTabs[i]);
        // The three tabs stand at x -230, 0 and 230.
        tab->setLocalPosition(static_cast<float>(i - 1) * 230, kBoxH / 2 - 118);
        tab->setSize(210, 62);
        tab->setCornerRadius(18);
        tab->setCommand(kTabs[i]);
        tab->onClick = click;
        screens::addLabel(*tab, "Label", kTabCaptions[i], 0, 0, 200, 62, 26)->setBold(true);
        optionsImgs.push_back(tab);
    }

    auto list = box->addChild<engine::Node>("ScrollData");
    list->setLocalPosition(0, -20);
    list->setSize(kListW, kListH);
    scrollDataObj = list;
    giftParent = list->addChild<engine::Node>("GiftParent");
    auto empty = screens::addLabel(*box, "NoData", "No gift of this kind today.", 0, -20, kListW, 80, 28,
                                   screens::palette::textDim);
    empty->setActive(false);
    noDataObj = empty;
    msgText = screens::addLabel(*box, "MsgText", "", 0, -kBoxH / 2 + 40, kBoxW - 60, 44, 26, screens::palette::text);
    // Comes after the loop above, since it colours the tabs collected in optionsImgs.
    showTabs();
}

void GiftStore::onStart() { OpenScreen(true); }

void GiftStore::InitList(int time, bool isFromProfile) {
    _time = time;
    // The catalogue is copied, so a later change in GS shows up only after another InitList.
    // Anything but an array counts as an empty catalogue.
    _data = GS::Inst && GS::Inst->table.GiftList.is_array() ? GS::Inst->table.GiftList : nlohmann::json::array();
    timed_ = !isFromProfile;
    // One countdown per store, whichever way it was filled last.
    cancelInvoke("ShowTimer");
    if (auto b = btnClose.lock()) b->setActive(isFromProfile);
    if (auto m = msgText.lock()) m->setActive(!isFromProfile);
    if (!isFromProfile) {
        // The full time is written at once and the first step follows a second later: 10 shows
        // immediately, then 9, and the store closes on reaching 0.
        writeCountdown();
        invoke("ShowTimer", 1, [this] { ShowTimer(); });
    }
    // Filled last, because an empty tab replaces the message written above. In a timed store the
    // next tick writes the countdown over it again.
    fill();
}

void GiftStore::fill() {
    auto parent = giftParent.lock();
    if (!parent) return;
    // Old cells can remain among the children until the end of the frame; cells() leaves them out,
    // so the layout counts the new ones alone.
    parent->destroyChildren();
    if (auto list = scrollDataObj.lock()) list->setActive(true);
    int made = 0;
    for (const auto& entry : _data) {
        if (!entry.is_object()) continue;
        GiftDetail detail = GiftDetail::fromJson(entry);
        if (detail.type != currentStatus) continue;
        auto cell = parent->addChild<GiftCell>("GiftCell" + std::to_string(made));
        // The cell gets a weak reference to the store, so the two do not keep each other alive.
        cell->onChosen = [self = ref<GiftStore>()](GiftCell& chosen) {
            if (auto store = self.lock()) store->choose(chosen);
        };
        cell->Init(detail);
        // Restores the frame when the player returns to a tab. The test for an empty id keeps
        // entries without an "_id" from being marked before anything is chosen.
        cell->setChosen(!chosenId_.empty() && detail._id == chosenId_);
        ++made;
    }
    // Waits until all cells exist, because rows and scale depend on their number.
    layoutCells();
    if (auto empty = noDataObj.lock()) empty->setActive(made == 0);
    if (made == 0)
        if (auto m = msgText.lock()) {
            m->setText("This gift is not available.");
            m->setActive(true);
        }
}

// Rows of six, centred; a long catalogue shrinks its cells so every gift stays reachable.
void GiftStore::layoutCells() {
    const auto live = cells();  // the previous kind's cells go at the end of the frame
    const int n = static_cast<int>(live.size());
    if (n == 0) return;
    // Rounds up: 12 gifts make 2 rows, 13 make 3.
    const int rows = (n + kColumns - 1) / kColumns;
    const float rowH = GiftCell::kHeight + kCellGap;
    // A row takes 160, so two rows fill the 320 exactly at scale 1. Three rows need 480 and shrink
    // to about 0.67; the limit of 1 keeps a short list from growing.
    const float scale = std::min(1.0f, kListH / (static_cast<float>(rows) * rowH));
    for (int i = 0; i < n; ++i) {
        const int row = i / kColumns, col = i % kColumns;
        // The last row may be shorter and is centred by its own count: with 13 gifts the single
        // one in row three stands at x 0.
        const int inRow = std::min(kColumns, n - row * kColumns);
        const float colW = (GiftCell::kWidth + kCellGap) * scale;
        const float x = (static_cast<float>(col) - static_cast<float>(inRow - 1) / 2) * colW;
        // Row 0 is on top because y grows upwards: two rows stand at 80 and -80. The step is
        // scaled like the cells, so the gaps shrink with them.
        const float y = (static_cast<float>(rows - 1) / 2 - static_cast<float>(row)) * rowH * scale;
        live[static_cast<size_t>(i)]->setLocalPosition(x, y);
        live[static_cast<size_t>(i)]->setLocalScale(scale);
    }
}

void GiftStore::showTabs() {
    for (size_t i = 0; i < optionsImgs.size(); ++i) {
        auto tab = optionsImgs[i].lock();
        if (!tab) continue;
        const bool selected = currentStatus == kTabs[i];
        const auto& sprite = activeTabs[selected ? 0 : 1];
        tab->setSprite(sprite);
        // Without tab art, colour alone shows which tab is selected.
        if (!sprite) tab->setColor(selected ? screens::palette::gold : screens::palette::panelLight);
        if (auto label = tab->findChild<engine::Text>("Label"))
            label->setColor(selected ? screens::palette::dark : screens::palette::text);
    }
}

void GiftStore::onBuddieOptionCLick(const std::string& str) {
    if (str == "car" || str == "drink" || str == "food") {
        // Set before showTabs and fill, which both read it.
        currentStatus = str;
        showTabs();
        // The tab only changes the list; the countdown and the opening mode stay.
        if (timed_) writeCountdown();
        else if (auto m = msgText.lock()) m->setActive(false);
        // Comes after the message is reset, so that an empty tab can put up its own text and a
        // filled one does not keep the text of the tab before.
        fill();
    } else if (str == "close") {
        OpenScreen(false);
    }
}

// Each run sets up at most one next run, and under a single name, so cancelInvoke("ShowTimer") is
// enough to stop the countdown.
void GiftStore::ShowTimer() {
    --_time;
    writeCountdown();
    if (_time <= 0) {
        OpenScreen(false);
        return;
    }
    invoke("ShowTimer", 1, [this] { ShowTimer(); });
}

void GiftStore::writeCountdown() {
    if (auto m = msgText.lock()) {
        m->setText(countdownText(_time));
        m->setActive(true);
    }
}

void GiftStore::choose(GiftCell& cell) {
    // False before the store opens and again from the moment it starts closing, so a press during
    // the fade-out sends nothing.
    if (!_isEnable) return;
    chosenId_ = cell._detail._id;
    // Compares the cells themselves and not their ids, so two entries with the same id do not both
    // light up on a press. The store stays open, and another press sends another choice.
    for (auto& c : cells()) c->setChosen(c.get() == &cell);
    if (GS::Inst) GS::Inst->SocketHandler_OnSocketEmit(transport::en::selectDrink, {{"_id", cell._detail._id}});
}

// Returns the cells in the order fill added them, which layoutCells turns into rows and columns.
std::vector<std::shared_ptr<GiftCell>> GiftStore::cells() const {
    std::vector<std::shared_ptr<GiftCell>> out;
    if (auto parent = giftParent.lock())
        for (const auto& c : parent->children())
            if (auto cell = std::dynamic_pointer_cast<GiftCell>(c); cell && !cell->isPendingDestroy())
                out.push_back(cell);
    return out;
}

void GiftStore::OpenScreen(bool isEnable) {
    auto group = _blurBG.lock();
    if (isEnable) {
        // Closing is final: a store that has begun to fade out cannot be opened again.
        if (closing_) return;
        _isEnable = true;
        if (group) engine::Tween::alpha(group, 1, 0.6f);
        return;
    }
    if (closing_) return;
    closing_ = true;
    _isEnable = false;
    // Stops the countdown, which would otherwise go on rewriting the message during the fade.
    cancelInvoke("ShowTimer");
    if (GS::Inst) GS::Inst->PlaySFX(0);
    if (group) {
        // The fade-in lasts 0.6 s and may still be running; left alone, it would pull the alpha up
        // while the new tween lowers it.
        group->cancelTweens();
        engine::Tween::alpha(group, 0, 0.5f);
    }
    // The delay matches the 0.5 s fade, so the node goes when the group has become transparent. It
    // also runs when there is no group to fade.
    invoke("Destroy", 0.5f, [this] { destroy(); });
}
