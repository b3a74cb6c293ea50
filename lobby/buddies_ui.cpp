/*
 * Builds the buddies popup and runs its three tabs over one list. A tab click stores the tab in
 * currentStatus and asks the server for data; InitList then filters the answer by that stored tab
 * into entries_ and reloads the scroll list. The list pulls its rows through callbacks that read
 * entries_, so a change there needs a reloadData to show. Accept and Decline send the answer from
 * the row itself, which then calls back through BuddiesUI::Inst to be taken out.
 */
#include "lobby/buddies_ui.h"

#include "engine/tween.h"
#include "protocol/event_codes.h"
#include "screens/popup_shell.h"
#include "screens/preloader.h"
#include "screens/style.h"
#include "state/gs.h"

namespace {

// About four rows show at once (4 x 92 = 368 of 380). kRowH is both the cell height and the list's
// cellLength, and the two must stay equal.
constexpr float kW = 900, kH = 600, kRowH = 92, kListW = 820, kListH = 380;

struct Tab {
    const char* command;
    const char* caption;
    const char* emptyText;
};
// The order matters: onAwake creates the tab buttons in this order and markTab pairs button i with
// entry i. The commands also appear as literals in InitList, the cellForIndex callback and
// onBuddieOptionCLick, so a rename here must be made there too.
const Tab kTabs[] = {
    {"online", "Online", "None of your buddies is online now."},
    {"allfriend", "All buddies", "No buddies yet. Tap a player's picture at a table, then Add buddy."},
    {"request", "Requests", "No buddy requests yet."},
};

}  // namespace

buddiesDetail buddiesDetail::From(const nlohmann::json& e, int index) {
    buddiesDetail d;
    d.index = index;
    d._id = STRING_ParseAndGetValue(e, "_id", "");
    d.userName = STRING_ParseAndGetValue(e, "un", "");
    d.pp = STRING_ParseAndGetValue(e, "pp", "");
    d.s = STRING_ParseAndGetValue(e, "s", "");
    d.isOnline = INT_ParseAndGetValue(e, "io", 0);
    return d;
}

// ---- BuddieCell

void BuddieCell::onAwake() {
    // Must match the name passed to dequeueCell in BuddiesUI::onAwake, or used cells are not found
    // again.
    reuseIdentifier = "buddy";
    setSize(kListW, kRowH);
    auto back = screens::addPanel(*this, "Back", 0, 0, kListW - 10, kRowH - 10, screens::palette::panelLight, 16);
    back->setRaycastTarget(false);
    rankTxt = screens::addPlainLabel(*this, "RankTxt", -360, 0, 70, 50, 28, screens::palette::gold,
                                     engine::TextAlign::MiddleCenter);
    auto frame = screens::addPanel(*this, "PicFrame", -280, 0, 70, 70, screens::palette::gold, 35);
    frame->setRaycastTarget(false);
    auto pic = frame->addChild<IMGLoader>("ProfileImg");
    pic->setSize(62, 62);
    profileImg = pic;
    usernameTxt = screens::addPlainLabel(*this, "UsernameTxt", -30, 0, 400, 50, 28);
    auto mark = screens::addPanel(*this, "OnlineMark", -226, -24, 18, 18, screens::palette::green, 9);
    mark->setRaycastTarget(false);
    onlineMark = mark;
    // Both buttons share this handler: "accept" becomes 1, any other command 0.
    auto click = [self = ref<BuddieCell>()](const std::string& c) {
        if (auto cell = self.lock()) cell->onOptionClick(c == "accept" ? 1 : 0);
    };
    acceptObj =
        screens::addButton(*this, "AcceptBtn", "accept", "Accept", 205, 0, 140, 60, screens::palette::green, click, 24);
    declineObj = screens::addButton(*this, "DeclineBtn", "decline", "Decline", 340, 0, 120, 60, screens::palette::red,
                                    click, 22);
}

// Cells are recycled, so the online mark and both buttons are set on or off explicitly; otherwise
// the previous row's state would stay behind. The copy in buddieDetail is what a later click
// answers with.
void BuddieCell::Init(const buddiesDetail& detail, bool isRequest) {
    buddieDetail = detail;
    if (auto t = rankTxt.lock()) t->setText(std::to_string(detail.index));
    if (auto p = profileImg.lock()) p->LoadIMG(detail.pp);
    if (auto t = usernameTxt.lock()) t->setText(detail.userName);
    if (auto m = onlineMark.lock()) m->setActive(detail.isOnline == 1);
    if (auto b = acceptObj.lock()) b->setActive(isRequest);
    if (auto b = declineObj.lock()) b->setActive(isRequest);
}

void BuddieCell::onOptionClick(int status) {
    if (!GS::Inst) return;
    GS::Inst->SocketHandler_OnSocketEmit(transport::en::handelBuddyReq,
                                         {{"accepted", status}, {"s", buddieDetail.s}, {"_id", buddieDetail._id}});
    if (auto screen = BuddiesUI::Inst.lock()) screen->RemoveEntry(buddieDetail.s, buddieDetail._id);
}

// ---- BuddiesUI

std::shared_ptr<engine::Node> BuddiesUI::Create(engine::Node& parent) {
    return parent.addChild<BuddiesUI>("BuddiesUI");
}

void BuddiesUI::onAwake() {
    Inst = ref<BuddiesUI>();
    setSize(1280, 720);
    auto click = [self = ref<BuddiesUI>()](const std::string& c) {
        if (auto s = self.lock()) s->onBuddieOptionCLick(c);
    };
    auto shell = screens::addPopup(
        *this,
        {.group = "BlurBG", .dim = 0.7f, .panel = "Panel", .title = "Buddies", .w = kW, .h = kH, .onClose = click});
    _blurBG = shell.group;
    auto panel = shell.panel;
    float x = -280;
    for (const Tab& t : kTabs) {
        optionsImgs.push_back(screens::addButton(*panel, std::string("Tab_") + t.command, t.command, t.caption, x, 175,
                                                 260, 62, screens::palette::panelLight, click, 26));
        x += 280;
    }
    auto list = panel->addChild<engine::ScrollList>("BuddieParent");
    list->setLocalPosition(0, -60);
    list->setSize(kListW, kListH);
    list->setColor(screens::palette::dark.withAlpha(0.35f));
    list->setCornerRadius(16);
    list->cellLength = kRowH;
    list->itemCount = [self = ref<BuddiesUI>()] {
        auto s = self.lock();
        return s ? static_cast<int>(s->entries_.size()) : 0;
    };
    // The row check covers a call made after entries_ has shrunk; such a cell comes back with
    // whatever it held before.
    list->cellForIndex = [self = ref<BuddiesUI>()](engine::ScrollList& view, int row) -> engine::ScrollCellPtr {
        auto cell = std::dynamic_pointer_cast<BuddieCell>(view.dequeueCell("buddy"));
        if (!cell) cell = engine::Node::create<BuddieCell>("BuddieCell");
        if (auto s = self.lock(); s && row < static_cast<int>(s->entries_.size()))
            cell->Init(s->entries_[static_cast<size_t>(row)], s->currentStatus == "request");
        return cell;
    };
    scrollDataObj = list;
    auto empty = panel->addChild<engine::Node>("NoDataObj");
    empty->setLocalPosition(0, -60);
    msgText = screens::addLabel(*empty, "MsgText", "", 0, 0, 640, 110, 28, screens::palette::textDim);
    noDataObj = empty;
    // Hidden until InitList has an answer, so the empty text does not show while the first list is
    // still on its way.
    empty->setActive(false);
    markTab(currentStatus);
}

void BuddiesUI::onStart() { OpenScreen(true); }

// Opening is just a fade-in; no list is requested here. Closing is one way: closing_ is never set
// back, clicks are refused from then on, and the node is destroyed when the 0.5 s fade ends.
void BuddiesUI::OpenScreen(bool isEnable) {
    auto group = _blurBG.lock();
    if (!group) return;
    if (isEnable) {
        engine::Tween::alpha(group, 1, 0.6f);
        return;
    }
    closing_ = true;
    group->setInteractable(false);
    engine::Tween::alpha(group, 0, 0.5f)->onComplete([self = ref<BuddiesUI>()] {
        if (auto s = self.lock()) s->destroy();
    });
}

void BuddiesUI::markTab(const std::string& name) {
    for (size_t i = 0; i < optionsImgs.size(); ++i)
        if (auto b = optionsImgs[i].lock()) {
            const bool on = name == kTabs[i].command;
            b->setColor(on ? screens::palette::gold : screens::palette::panelLight);
            if (auto l = screens::buttonLabel(*b)) l->setColor(on ? screens::palette::dark : screens::palette::text);
        }
}

void BuddiesUI::InitList(const nlohmann::json& data, const std::string& event) {
    const bool requests = currentStatus == "request";
    if ((event == transport::en::buddyList && requests) || (event == transport::en::buddyNotification && !requests))
        return;
    entries_.clear();
    const Tab* tab = &kTabs[0];
    for (const Tab& t : kTabs)
        if (currentStatus == t.command) tab = &t;
    if (data.is_array()) {
        int index = 0;
        for (const auto& entry : data) {
            // Counted before the checks below, so the number shown is the place in the received
            // list, with gaps where entries are skipped. If the first of three buddies is offline
            // and the others online, the Online tab shows 2 and 3.
            ++index;
            if (!entry.is_object()) continue;
            buddiesDetail d = buddiesDetail::From(entry, index);
            if (currentStatus == "online" && d.isOnline != 1) continue;
            entries_.push_back(std::move(d));
        }
    }
    if (auto t = msgText.lock()) t->setText(tab->emptyText);
    if (auto n = noDataObj.lock()) n->setActive(entries_.empty());
    if (auto l = scrollDataObj.lock()) {
        l->setActive(true);
        l->reloadData();
        l->setScrollOffset(0);
    }
}

void BuddiesUI::RemoveEntry(const std::string& requestId, const std::string& from) {
    // Erase before reloading: both parameters may refer to strings inside the clicked cell, which
    // the reload can fill with another row. The remaining entries keep their index, so removing 2
    // from 1, 2, 3 leaves 1 and 3.
    std::erase_if(entries_, [&](const buddiesDetail& d) { return d.s == requestId && d._id == from; });
    if (auto n = noDataObj.lock()) n->setActive(entries_.empty());
    if (auto l = scrollDataObj.lock()) l->reloadData();
}

void BuddiesUI::onBuddieOptionCLick(const std::string& str) {
    if (closing_ || !GS::Inst) return;
    if (str == "close") {
        OpenScreen(false);
        return;
    }
    if (str != "online" && str != "allfriend" && str != "request") return;
    // Set before the request goes out, because InitList judges the answer by the tab current when
    // it arrives. Online and All buddies send the same request and differ just in InitList's
    // filter.
    currentStatus = str;
    if (Preloader::Inst) Preloader::Inst->EnablePreloader(10);
    markTab(str);
    GS::Inst->SocketHandler_OnSocketEmit(str == "request" ? transport::en::buddyNotification : transport::en::buddyList,
                                         nlohmann::json::object());
}

bool BuddiesUI::onBackKey() {
    onBuddieOptionCLick("close");
    return true;
}
