#include "lobby/social_cases.h"

#include "engine/scene.h"
#include "lobby/buddies_ui.h"
#include "lobby/buddy_req_cell.h"
#include "lobby/chat_ui.h"
#include "lobby/dashboard_ui.h"
#include "lobby/invite_ui.h"
#include "lobby/leaderboard_ui.h"
#include "lobby/profile_ui.h"
#include "protocol/event_codes.h"
#include "state/gs.h"

namespace lobby {

namespace {

engine::Node* tableScreen() {
    auto* scene = engine::Scene::current();
    return scene ? scene->root()->findDescendant("PlayUI").get() : nullptr;
}

}  // namespace

void registerSocialCases(GS& gs) {
    gs.setCase(transport::en::MP, [](const Reply& r) { ProfileUI::OnProfileArrived(r.data); });
    gs.setCase(transport::en::buddyList, [](const Reply& r) {
        if (GS::Inst && GS::Inst->player.currentState == UIState::Play) {
            // At the table the list is the invite panel's, asked for by its button.
            if (InviteUI::Inst.lock()) return;
            if (auto* table = tableScreen()) InviteUI::Open(*table, r.data);
            return;
        }
        if (auto screen = BuddiesUI::Inst.lock(); screen && !screen->isPendingDestroy())
            screen->InitList(r.data, r.en);
        else if (DashboardUI::Inst)
            DashboardUI::Inst->OpenBuddiesUI(r.data);
    });
    gs.setCase(transport::en::buddyNotification, [](const Reply& r) {
        if (auto screen = BuddiesUI::Inst.lock(); screen && !screen->isPendingDestroy()) screen->InitList(r.data, r.en);
    });
    gs.setCase(transport::en::addBuddyReq, [](const Reply& r) { BuddyReqCell::Arrive(r.data, 0); });
    gs.setCase(transport::en::invitePrivateTableReq, [](const Reply& r) { BuddyReqCell::Arrive(r.data, 1); });
    gs.setCase(transport::en::chatHistory, [](const Reply& r) {
        if (auto chat = ChatUI::Inst.lock()) chat->OnHistory(r.data);
    });
    gs.setCase(transport::en::sendMsg, [](const Reply& r) {
        if (auto chat = ChatUI::Inst.lock()) chat->RefreshScroll(r.data);
    });
    gs.setCase(transport::en::LB, [](const Reply& r) { LeaderboardUI::OnLeaderboardArrived(r.data); });
    gs.setCase(transport::en::GACHL, [](const Reply& r) {
        const size_t n = r.data.is_array() ? r.data.size() : 0;
        GS::ShowToastMsg(n == 0 ? "No contests are running now." : std::to_string(n) + " contests are running.", 2);
    });
}

}  // namespace lobby
