/*
 * Slides a buddy picker in from the left and emits an invitation for the buddies ticked in it.
 * Open passes the server's list to InitUI, which builds one InviteCell per usable entry in
 * inviteList; search() then fills shown_ with indexes into that vector, and the scroll list's
 * callbacks go through both to find a row's cell. Ticks live in the cells, so filtering does not
 * lose them. After any change to inviteList, search() has to run again, because old indexes could
 * name the wrong cell or run past the end. CloseUI slides the panel out before the node is
 * destroyed.
 */
#include "lobby/invite_ui.h"

#include <algorithm>
#include <cctype>

#include "engine/tween.h"
#include "protocol/event_codes.h"
#include "screens/popup_shell.h"
#include "screens/style.h"
#include "state/gs.h"

namespace {

constexpr float kPanelW = 520, kPanelH = 620, kRowH = 84;
// Measured from the middle of a canvas 1280 wide, so its left edge is at -640. At rest the panel's
// centre is at -640 + 260 + 16 = -364, which leaves a margin of 16; away it is at -640 - 260 - 40
// = -940, which puts the right edge at -680, out of view.
const engine::Vec3 kRestPos{-640 + kPanelW / 2 + 16, 0, 0};
const engine::Vec3 kAwayPos{-640 - kPanelW / 2 - 40, 0, 0};

std::string lowered(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, and a plain char can be negative for non-ASCII bytes. The folding goes byte by
    // byte, so a multi-byte character is not folded as one letter.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

const char* modeName(GameMODE mode) {
    switch (mode) {
        case GameMODE::Free: return "Free";
        case GameMODE::Premium: return "Premium";
        case GameMODE::Private: return "Private";
    }
    // Reached only by a value outside the three enumerators, which then reads as a free game.
    return "Free";
}

}  // namespace

// ---- InviteCell

void InviteCell::onAwake() {
    reuseIdentifier = "invite";
    setSize(kPanelW - 40, kRowH);
    // The button spans the row and takes its presses. The panels and the name label laid over it
    // turn their raycast target off, otherwise they would catch presses meant for the toggle.
    auto back = screens::addButton(*this, "SelectBtn", "select", "", 0, 0, kPanelW - 50, kRowH - 8,
                                   screens::palette::panelLight, [self = ref<InviteCell>()](const std::string&) {
                                       if (auto c = self.lock()) c->onSelectClick();
                                   });
    back->setCornerRadius(16);
    auto frame = screens::addPanel(*back, "PicFrame", -170, 0, 64, 64, screens::palette::gold, 32);
    frame->setRaycastTarget(false);
    auto pic = frame->addChild<IMGLoader>("ProfileImg");
    pic->setSize(56, 56);
    profileImg = pic;
    auto flag = screens::addPanel(*back, "StatusFlag", -140, -22, 18, 18, screens::palette::red, 9);
    flag->setRaycastTarget(false);
    statusFlag = flag;
    auto name = screens::addPlainLabel(*back, "UsernameTxt", 20, 0, 260, 50, 26);
    name->setRaycastTarget(false);
    usernameTxt = name;
    auto box = screens::addPanel(*back, "Box", 190, 0, 44, 44, screens::palette::dark, 10);
    box->setRaycastTarget(false);
    auto mark = screens::addPanel(*box, "SelectObj", 0, 0, 30, 30, screens::palette::gold, 7);
    mark->setRaycastTarget(false);
    selectObj = mark;
}

void InviteCell::Init(const nlohmann::json& data) {
    _id = STRING_ParseAndGetValue(data, "_id", "");
    userName = STRING_ParseAndGetValue(data, "un", "");
    pp = STRING_ParseAndGetValue(data, "pp", "");
    isOnline = INT_ParseAndGetValue(data, "io", 0);
    // Only the value 1 counts as online; a missing field falls back to 0 and shows red.
    if (auto f = statusFlag.lock()) f->setColor(isOnline == 1 ? screens::palette::green : screens::palette::red);
    if (auto p = profileImg.lock()) p->LoadIMG(pp);
    if (auto t = usernameTxt.lock()) t->setText(userName);
    if (auto m = selectObj.lock()) m->setActive(isSelected);
}

void InviteCell::onSelectClick() {
    // The flag is the selection itself and the mark just mirrors it; onUIClick reads the flag on
    // submit.
    isSelected = !isSelected;
    if (auto m = selectObj.lock()) m->setActive(isSelected);
}

// ---- InviteUI

std::shared_ptr<InviteUI> InviteUI::Open(engine::Node& tableScreen, const nlohmann::json& data) {
    if (auto open = Inst.lock()) {
        // The new data is not applied to a panel already up, so its ticks and search text stay as
        // they are.
        if (open->isShowing()) return open;
        // The closing panel goes at once instead of finishing its slide beside the new one.
        open->destroyImmediate();
    }
    auto panel = tableScreen.addChild<InviteUI>("InviteUI");
    panel->InitUI(data);
    return panel;
}

void InviteUI::onAwake() {
    Inst = ref<InviteUI>();
    setSize(1280, 720);
    // Stays at zero scale until InitUI sets 1. CloseUI acts only at exactly 1, so a close before
    // InitUI does nothing.
    setLocalScale(0);
    auto click = [self = ref<InviteUI>()](const std::string& c) {
        if (auto s = self.lock()) s->onUIClick(c);
    };
    auto shell = screens::addPopup(*this, {.group = "UI",
                                           .dim = 0.4f,
                                           .panel = "PanelRect",
                                           .title = "Invite buddies",
                                           .w = kPanelW,
                                           .h = kPanelH,
                                           .onClose = click});
    UI_ = shell.group;
    auto panel = shell.panel;
    panel->setLocalPosition(kAwayPos);
    panelRect = panel;
    auto field = screens::addInputField(*panel, "InviteFriendField", -55, kPanelH / 2 - 125, kPanelW - 150, 60,
                                        "Search buddies", 14);
    field->setCharacterLimit(48);
    field->onValueChanged = [self = ref<InviteUI>()](const std::string&) {
        if (auto s = self.lock()) s->search();
    };
    inviteFriendField = field;
    screens::addButton(*panel, "SearchBtn", "search", "Search", kPanelW / 2 - 66, kPanelH / 2 - 125, 112, 60,
                       screens::palette::blue, click, 22);
    auto list = panel->addChild<engine::ScrollList>("CellParent");
    list->setLocalPosition(0, -30);
    list->setSize(kPanelW - 30, kPanelH - 300);
    list->setColor(screens::palette::dark.withAlpha(0.35f));
    list->setCornerRadius(14);
    list->cellLength = kRowH;
    list->itemCount = [self = ref<InviteUI>()] {
        auto s = self.lock();
        return s ? static_cast<int>(s->shown_.size()) : 0;
    };
    list->cellForIndex = [self = ref<InviteUI>()](engine::ScrollList&, int row) -> engine::ScrollCellPtr {
        auto s = self.lock();
        if (!s || row < 0 || row >= static_cast<int>(s->shown_.size())) return nullptr;
        return s->inviteList[s->shown_[static_cast<size_t>(row)]];
    };
    _cellParent = list;
    auto empty = screens::addLabel(*panel, "NoBuddyObj",
                                   "No buddies to invite yet. Tap a player's picture at a table, then Add buddy.", 0,
                                   -30, 440, 130, 24, screens::palette::textDim);
    empty->setActive(false);
    noBuddyObj = empty;
    screens::addButton(*panel, "SubmitBtn", "submit", "Invite", 0, -kPanelH / 2 + 55, 240, 70, screens::palette::green,
                       click, 28);
}

void InviteUI::onDestroy() {
    // Clears the pointer only if it still names this panel, so a late destruction cannot wipe out
    // a newer panel's registration.
    if (Inst.lock().get() == this) Inst = {};
}

void InviteUI::InitUI(const nlohmann::json& data) {
    setLocalScale(1);
    auto panel = panelRect.lock();
    auto group = UI_.lock();
    if (!panel || !group) return;
    // The starting place is recorded once. On a second call the panel may already be at rest, and
    // recording that would leave CloseUI nowhere to slide to.
    if (!isOriginal) {
        originalPos = panel->localPosition();
        refPos = kRestPos;
        isOriginal = true;
    }
    inviteList.clear();
    if (data.is_array())
        for (const auto& entry : data) {
            if (!entry.is_object()) continue;
            // Each buddy keeps its own cell: the selection lives in it.
            auto cell = engine::Node::create<InviteCell>("InviteCell");
            cell->Init(entry);
            inviteList.push_back(cell);
        }
    // Depends on the whole list, not on the search: a search without matches shows an empty list
    // and no note.
    if (auto n = noBuddyObj.lock()) n->setActive(inviteList.empty());
    search();
    engine::Tween::alpha(group, 1, 0.5f)->setEasing(engine::Trans::Expo, engine::Ease::Out);
    engine::Tween::localMove(panel, refPos, 0.5f);
}

void InviteUI::search() {
    auto field = inviteFriendField.lock();
    const std::string wanted = lowered(field ? field->text() : std::string());
    // With Anna, Bob and Dan in inviteList and "AN" typed, shown_ becomes {0, 2}, so row 1 shows
    // Dan. Empty text, or no field, lets everyone through.
    shown_.clear();
    for (size_t i = 0; i < inviteList.size(); ++i)
        if (wanted.empty() || lowered(inviteList[i]->userName).find(wanted) != std::string::npos) shown_.push_back(i);
    if (auto l = _cellParent.lock()) l->reloadData();
}

std::vector<std::shared_ptr<InviteCell>> InviteUI::shownCells() const {
    std::vector<std::shared_ptr<InviteCell>> out;
    for (size_t i : shown_) out.push_back(inviteList[i]);
    return out;
}

void InviteUI::onUIClick(const std::string& str) {
    if (str == "search") {
        search();
    } else if (str == "submit") {
        if (!GS::Inst) return;
        // Without a provider the context is empty: nobody is filtered out as seated and the join
        // code is blank.
        const TableContext table = tableContext ? tableContext() : TableContext{};
        nlohmann::json ids = nlohmann::json::array();
        // Walks inviteList rather than shown_, so a buddy ticked earlier and now hidden by the
        // search is still invited. Those already seated are dropped.
        for (const auto& cell : inviteList)
            if (cell->isSelected &&
                std::find(table.seatedIds.begin(), table.seatedIds.end(), cell->_id) == table.seatedIds.end())
                ids.push_back(cell->_id);
        // With nobody left to invite nothing is sent, and the panel stays open for another choice.
        if (ids.empty()) return;
        GS::Inst->SocketHandler_OnSocketEmit(transport::en::invitePrivateTable,
                                             {{"gameType", std::string(modeName(GS::Inst->table._gameMode)) + " Table"},
                                              {"BuId", ids},
                                              {"tableId", GS::Inst->table._tbid},
                                              {"joinCode", table.joinCode}});
        CloseUI();
    } else if (str == "close") {
        CloseUI();
    }
}

void InviteUI::CloseUI() {
    // The scale doubles as the state: 1 means open, and the 0.999 set below makes later calls
    // return here.
    if (localScale().x != 1) return;
    auto panel = panelRect.lock();
    auto group = UI_.lock();
    if (!panel || !group) return;
    setLocalScale(0.999f);  // on its way out: a second close does nothing
    closing_ = true;
    group->setInteractable(false);
    engine::Tween::localMove(panel, originalPos, 0.5f);
    // Runs as long as the slide, so the node is destroyed when both are done. The weak reference
    // covers a panel destroyed earlier by Open.
    engine::Tween::alpha(group, 0, 0.5f)
        ->setEasing(engine::Trans::Expo, engine::Ease::Out)
        ->onComplete([self = ref<InviteUI>()] {
            if (auto s = self.lock()) s->destroy();
        });
}

bool InviteUI::onBackKey() {
    CloseUI();
    return true;
}
