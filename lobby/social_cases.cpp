/*
 * Routes server events to whichever social screen can show them. The handlers capture nothing and
 * look up their screen when a reply arrives, so a screen may come and go between replies. Where
 * buddy lists, requests and invitations appear depends on whether the player is at the table; the
 * other replies go to a screen's static entry, to a screen already open or to a toast.
 */
#include "lobby/social_cases.h"

#include "engine/scene.h"
#include "lobby/buddies_ui.h"
#include "lobby/buddy_req_cell.h"
#include "lobby/chat_ui.h"
#include "lobby/dashboard_ui.h"
#include "lobby/invite_ui.h"
#include "lobby/leaderboard_ui.h"
#include "lobby/profile_ui.h"
#include "net/dispatcher.h"
#include "protocol/event_codes.h"
#include "state/gs.h"

namespace lobby {

namespace {

engine::Node* tableScreen() {
    auto* scene = engine::Scene::current();
    return scene ? scene->root()->findDescendant("PlayUI").get() : nullptr;
}

// A buddy request or an invitation shows over the table while it is showing, otherwise over the
// dashboard.
void requestArrived(const nlohmann::json& data, int tmpl) {
    // The Play state without a PlayUI falls back to the dashboard, and with neither the request is
    // dropped. The last argument of Arrive is true only over the table.
    engine::Node* parent = nullptr;
    if (GS::Inst && GS::Inst->player.currentState == UIState::Play) parent = tableScreen();
    if (!parent) parent = DashboardUI::Inst;
    if (parent) BuddyReqCell::Arrive(*parent, data, tmpl, parent != DashboardUI::Inst);
}

}  // namespace

void registerSocialCases(Dispatcher& dispatcher, GS& gs) {
    dispatcher.subscribe(transport::en::MP, gs, [](const Reply& r) { ProfileUI::OnProfileArrived(r.data); });
    dispatcher.subscribe(transport::en::buddyList, gs, [](const Reply& r) {
        if (GS::Inst && GS::Inst->player.currentState == UIState::Play) {
            // At the table the list is the invite panel's, asked for by its button.
            if (auto open = InviteUI::Inst.lock(); open && open->isShowing()) return;
            if (auto* table = tableScreen()) InviteUI::Open(*table, r.data);
            return;
        }
        // A screen about to be destroyed can still be locked, so it is passed over and the
        // dashboard opens the list instead.
        if (auto screen = BuddiesUI::Inst.lock(); screen && !screen->isPendingDestroy()) screen->InitList(r.data, r.en);
        else if (DashboardUI::Inst) DashboardUI::Inst->OpenBuddiesUI(r.data);
    });
    // Refreshes a list that is already open and otherwise does nothing; r.en tells InitList which
    // of the two events it serves.
    dispatcher.subscribe(transport::en::buddyNotification, gs, [](const Reply& r) {
        if (auto screen = BuddiesUI::Inst.lock(); screen && !screen->isPendingDestroy()) screen->InitList(r.data, r.en);
    });
    dispatcher.subscribe(transport::en::addBuddyReq, gs, [](const Reply& r) { requestArrived(r.data, 0); });
    dispatcher.subscribe(transport::en::invitePrivateTableReq, gs, [](const Reply& r) { requestArrived(r.data, 1); });
    dispatcher.subscribe(transport::en::chatHistory, gs, [](const Reply& r) {
        if (auto chat = ChatUI::Inst.lock()) chat->OnHistory(r.data);
    });
    dispatcher.subscribe(transport::en::sendMsg, gs, [](const Reply& r) {
        if (auto chat = ChatUI::Inst.lock()) chat->RefreshScroll(r.data);
    });
    dispatcher.subscribe(transport::en::LB, gs, [](const Reply& r) { LeaderboardUI::OnLeaderboardArrived(r.data); });
    dispatcher.subscribe(transport::en::GACHL, gs, [](const Reply& r) {
        // An answer that is not an array counts as 0 and gives the "No contests" text; an array of
        // 3 gives "3 contests are running."
        const size_t n = r.data.is_array() ? r.data.size() : 0;
        GS::ShowToastMsg(n == 0 ? "No contests are running now." : std::to_string(n) + " contests are running.", 2);
    });
}

}  // namespace lobby
