/*
 * Shows a ranked list that slides up over the dashboard and asks the server for another list when
 * a tab is pressed. A tab press goes through onLeaderTypeClick to SentLBReq, which only records
 * the type and emits the request; the rows change when the answer reaches OnLeaderboardArrived and
 * ListUpdate. The table view pulls its rows from _leaderDetails and m_numRows through callbacks,
 * so both must be set before it reloads. Dashboard input is switched off while the screen slides
 * and on again after opening or on destruction.
 */
#include "lobby/leaderboard_ui.h"

#include "engine/tween.h"
#include "lobby/dashboard_ui.h"
#include "protocol/event_codes.h"
#include "screens/popup_shell.h"
#include "screens/preloader.h"
#include "screens/style.h"
#include "state/gs.h"

namespace {

constexpr float kW = 980, kH = 620, kListW = 900, kListH = 440;
constexpr float kHiddenY = -550;

}  // namespace

// ---- LeaderboardCell

void LeaderboardCell::onAwake() {
    // Has to be the same id that cellForRow passes to dequeueCell, or scrolled-out cells would not
    // be found for reuse.
    reuseIdentifier = LeaderboardUI::kReuseId;
    _defaultClr = screens::palette::panelLight;
    _userClr = engine::Color::rgba8(120, 92, 24);
    setSize(kListW, kHeight);
    auto bg = screens::addPanel(*this, "BGImg", 0, 0, kListW - 10, kHeight - 8, _defaultClr, 16);
    bg->setRaycastTarget(false);
    _BGImg = bg;
    _cellID = screens::addPlainLabel(*this, "CellID", -395, 0, 90, 50, 28, screens::palette::gold,
                                     engine::TextAlign::MiddleCenter);
    auto frame = screens::addPanel(*this, "PicFrame", -310, 0, 66, 66, screens::palette::gold, 33);
    frame->setRaycastTarget(false);
    auto pic = frame->addChild<IMGLoader>("ProfilePic");
    pic->setSize(58, 58);
    _profilePic = pic;
    playerName = screens::addPlainLabel(*this, "PlayerName", -120, 0, 290, 50, 28);
    playerrank = screens::addLabel(*this, "PlayerRank", "", 110, 14, 190, 32, 20, screens::palette::text,
                                   engine::TextAlign::MiddleLeft);
    playerLvl = screens::addLabel(*this, "PlayerLvl", "", 110, -16, 190, 32, 20, screens::palette::text,
                                  engine::TextAlign::MiddleLeft);
    screens::addPanel(*this, "ChipIcon", 250, 0, 26, 26, screens::palette::gold, 13)->setRaycastTarget(false);
    playerChips = screens::addPlainLabel(*this, "PlayerChips", 345, 0, 160, 50, 26, screens::palette::gold);
}

void LeaderboardCell::SetCellDetail(int row) {
    auto screen = LeaderboardUI::Inst.lock();
    // On a row outside the data the cell keeps whatever it showed before.
    if (!screen || row < 0 || row >= static_cast<int>(screen->_leaderDetails.size())) return;
    const auto& e = screen->_leaderDetails[static_cast<size_t>(row)];
    const bool isMe = GS::Inst && STRING_ParseAndGetValue(e, "_id", "") == GS::Inst->player.myProfile._id;
    // Cells are recycled, so both outcomes set the colour; setting it only for the player's own
    // row would leave the highlight on the next entry shown in this cell.
    if (auto bg = _BGImg.lock()) bg->setColor(isMe ? _userClr : _defaultClr);
    if (auto t = playerName.lock()) t->setText(isMe ? "You" : STRING_ParseAndGetValue(e, "un", ""));
    if (auto t = _cellID.lock()) t->setText("#" + std::to_string(row + 1));
    // This label reads colour tags, so the server's title is escaped to keep any markup in it from
    // being interpreted. An entry without a title shows "student".
    if (auto t = playerrank.lock())
        t->setText("<color=yellow>Title: </color>" +
                   engine::Text::escape(STRING_ParseAndGetValue(e, "rank", "student")));
    if (auto t = playerLvl.lock())
        t->setText("<color=yellow>Lvl: </color>" + std::to_string(INT_ParseAndGetValue(e, "lvc", 0)));
    if (auto t = playerChips.lock()) t->setText(FormatNumber(LONG_ParseAndGetValue(e, "Chips", 0)));
    if (auto p = _profilePic.lock()) p->LoadIMG(STRING_ParseAndGetValue(e, "pp", ""));
}

// ---- LeaderboardUI

std::shared_ptr<engine::Node> LeaderboardUI::Create(engine::Node& parent) {
    return parent.addChild<LeaderboardUI>("LeaderboardUI");
}

void LeaderboardUI::OnLeaderboardArrived(const nlohmann::json& data) {
    auto screen = Inst.lock();
    // A screen already sliding out is not reused, since it will destroy itself; a new one is made
    // and takes over Inst in its onAwake.
    if (!screen || screen->closing_) {
        if (!DashboardUI::Inst) return;
        std::shared_ptr<engine::Node> made;
        // A registered template takes precedence over the built-in Create. If it returns some
        // other node type, the cast below gives null and the data is dropped.
        if (GS::Inst && GS::Inst->templates.leaderboardPrefeb)
            made = GS::Inst->templates.leaderboardPrefeb(*DashboardUI::Inst);
        else made = Create(*DashboardUI::Inst);
        screen = std::dynamic_pointer_cast<LeaderboardUI>(made);
        if (!screen) return;
    }
    screen->ListUpdate(data);
}

void LeaderboardUI::onAwake() {
    Inst = ref<LeaderboardUI>();
    setSize(1280, 720);
    // Starts below its final place; opening() slides it up to 0 and onCloseScreen() brings it back
    // here.
    setLocalPosition(0, kHiddenY);
    auto click = [self = ref<LeaderboardUI>()](const std::string& c) {
        if (auto s = self.lock()) {
            if (c == "close") s->onCloseScreen();
            else s->onLeaderTypeClick(c);
        }
    };
    auto panel =
        screens::addPopup(*this, {.panel = "Panel", .title = "Leaderboard", .w = kW, .h = kH, .onClose = click}).panel;
    // Paired with tabTypes by index, so a type added there needs a caption here. The two tabs are
    // centred at x = -150 and 150.
    const char* captions[] = {"Global", "Friends"};
    for (size_t i = 0; i < tabTypes.size(); ++i)
        btns.push_back(screens::addButton(*panel, "Tab_" + tabTypes[i], tabTypes[i], captions[i],
                                          -150.0f + 300.0f * static_cast<float>(i), 190, 280, 60,
                                          screens::palette::panelLight, click, 26));
    auto view = panel->addChild<engine::TableView>("TableView");
    view->setLocalPosition(0, -60);
    view->setSize(kListW, kListH);
    view->setColor(screens::palette::dark.withAlpha(0.35f));
    view->setCornerRadius(16);
    view->rowLengthDefault = LeaderboardCell::kHeight;
    view->numberOfRows = [self = ref<LeaderboardUI>()](int) {
        auto s = self.lock();
        return s ? s->m_numRows : 0;
    };
    view->cellForRow = [self = ref<LeaderboardUI>()](engine::TableView& tv,
                                                     engine::IndexPath path) -> engine::ScrollCellPtr {
        auto s = self.lock();
        // A cell scrolled out of view is taken first, and a new one is created only when none is
        // waiting. Either way SetCellDetail fills it for the requested row.
        auto cell = std::dynamic_pointer_cast<LeaderboardCell>(tv.dequeueCell(kReuseId));
        if (!cell) {
            const int n = s ? s->m_numInstancesCreated++ : 0;
            cell = engine::Node::create<LeaderboardCell>("VisibleCounterCellInstance_" + std::to_string(n));
        }
        cell->SetCellDetail(path.row);
        return cell;
    };
    tableView = view;
    // "global" is the starting type, so its tab begins untouchable, the state SentLBReq would give
    // it.
    if (auto b = btns.front().lock()) b->setRaycastTarget(false);
    if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(false);
}

void LeaderboardUI::onDestroy() {
    // Gives input back however the screen ends, including a destruction before opening() has
    // finished.
    if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(true);
}

void LeaderboardUI::onStart() { startRoutine(opening()); }

engine::Routine LeaderboardUI::opening() {
    engine::Tween::localMove(as<engine::Node>(), {0, 0, 0}, 0.5f);
    // Waits as long as the slide lasts, so the dashboard takes no input while the screen is
    // moving.
    co_await engine::WaitRealSeconds{0.5f};
    if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(true);
}

void LeaderboardUI::ListUpdate(const nlohmann::json& details) {
    // Anything but an array counts as an empty list, which leads to the toast below instead of
    // rows.
    _leaderDetails = details.is_array() ? details : nlohmann::json::array();
    m_numRows = static_cast<int>(_leaderDetails.size());
    if (auto v = tableView.lock()) {
        v->reloadData();
        // A new list starts at the top, not at the offset where the previous one was left.
        v->setScrollOffset(0);
    }
    if (_leaderDetails.empty()) GS::ShowToastMsg("Not enough data to show!", 2);
    markTabs();
}

// Called from ListUpdate and not on the press, so the lit tab changes together with the rows. For
// "friends" the first tab compares true with false and stays dark, while the second compares false
// with false and is lit.
void LeaderboardUI::markTabs() {
    for (size_t i = 0; i < btns.size(); ++i)
        if (auto b = btns[i].lock()) {
            // The first tab is lit for "global", the second for any other type.
            const bool on = (i == 0) == (_currenttype == "global");
            b->setColor(on ? screens::palette::gold : screens::palette::panelLight);
            if (auto l = screens::buttonLabel(*b)) l->setColor(on ? screens::palette::dark : screens::palette::text);
        }
}

void LeaderboardUI::onLeaderTypeClick(const std::string& str) {
    // The type is recorded when asked for, so a second press for the same list stops here even
    // before the answer comes.
    if (closing_ || str == _currenttype) return;
    if (Preloader::Inst) Preloader::Inst->EnablePreloader(10);
    SentLBReq(str);
}

void LeaderboardUI::SentLBReq(const std::string& type) {
    _currenttype = type;
    // The tab of the type now asked for lets presses through (no sound, no request) until
    // another is asked for; it still looks like a live tab.
    for (size_t i = 0; i < btns.size() && i < tabTypes.size(); ++i)
        if (auto b = btns[i].lock()) b->setRaycastTarget(tabTypes[i] != type);
    if (GS::Inst) GS::Inst->SocketHandler_OnSocketEmit(transport::en::LB, {{"type", type}});
}

void LeaderboardUI::onCloseScreen() {
    if (closing_) return;
    closing_ = true;
    if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(false);
    // Drops an opening slide that may still be running, which would otherwise pull the position
    // the other way.
    cancelTweens();
    engine::Tween::localMove(as<engine::Node>(), {0, kHiddenY, 0}, 0.5f)->onComplete([self = ref<LeaderboardUI>()] {
        if (auto s = self.lock()) s->CloseScreen();
    });
}

// Runs when the slide down completes; onCloseScreen is the entry that animates.
void LeaderboardUI::CloseScreen() { destroy(); }

bool LeaderboardUI::onBackKey() {
    onCloseScreen();
    return true;
}
