// Spread mode: its buttons, offering hits for a single card picked, and the requests that hit a
// spread or take the spreads laid back (the hand picks, judges and sends the group).
#include "protocol/card_wire_name.h"
#include "protocol/event_codes.h"
#include "rules/hit_judge.h"
#include "table/play_preloader.h"
#include "table/play_ui.h"

namespace {

void showNode(const engine::Ref<engine::Button>& node, bool on) {
    if (auto n = node.lock()) n->setActive(on);
}

}  // namespace

void PlayUI::SpreadOptions(const std::string& str) {
    if (str == "spread" || str == "layoff") {
        if (!hand->userTurn) return;
        if (auto p = layoffPopup.lock()) p->setActive(false);
        hand->isSpreadCard = true;
        TableSpread(false);
        if (auto b = btnFinish.lock()) b->setInteractable(false);
        showNode(_tableSpreadBtn, false);
        showNode(btnFinish, true);
        showNode(btnCancel, true);
        // A group left on the slots by a refused request can be sent again as it is.
        refreshFinish();
        if (onSpreadModeChanged) onSpreadModeChanged();
    } else if (str == "finish") {
        if (!hand->userTurn || !hand->isSpreadCard) return;
        if (hand->sendSpread()) leaveSpreadMode();
    } else if (str == "cancel") {
        const int threshold = GS::Inst ? GS::Inst->table.layoffValue : 51;
        if (manna_points < threshold && GS::Inst)
            GS::Inst->SocketHandler_OnSocketEmit(transport::en::CANCEL_LAYOFF, nlohmann::json::object());
        leaveSpreadMode();
        hand->ReturnGroupToHand();
        ClearhitIndicator();
    } else if (str == "cancellayoff") {
        if (GS::Inst) GS::Inst->SocketHandler_OnSocketEmit(transport::en::CANCEL_LAYOFF, nlohmann::json::object());
        if (auto p = layoffPopup.lock()) p->setActive(false);
    }
}

void PlayUI::leaveSpreadMode() {
    hand->isSpreadCard = false;
    TableSpread(true);
    showNode(_tableSpreadBtn, true);
    showNode(btnFinish, false);
    showNode(btnCancel, false);
    if (onSpreadModeChanged) onSpreadModeChanged();
}

void PlayUI::refreshFinish() {
    const bool ready = hand->_tmpGrpList.size() > 2 && hand->groupKind() != GroupType::None;
    if (auto b = btnFinish.lock()) b->setInteractable(ready);
}

void PlayUI::ShowPossibleHitOptions(bool isAllClear) {
    ClearhitIndicator();
    if (isAllClear || hand->_tmpGrpList.size() != 1) return;
    auto hit = hand->_tmpGrpList.front().lock();
    if (!hit || !hit->_card) return;
    // Judged as the server judges it: the spread's records carry the cards its jokers stand for
    // (the faces show them), the server takes every joker as itself.
    for (auto& r : _spreadLists) {
        auto spread = r.lock();
        if (!spread || !rules::judgeHit(spread->_list, *hit->_card)) continue;
        _tmpHitList.push_back(spread);
        spread->EnableDisable(true);
    }
}

void PlayUI::UserHitCard(PairRend& _indicate) {
    if (hand->_tmpGrpList.size() != 1 || !hand->userTurn) return;
    auto hit = hand->_tmpGrpList.front().lock();
    if (!hit || !hit->_card) return;
    CARD& h = *hit->_card;
    if (h.isJoker()) h.setJokerDefaultDetail();
    const bool first = rules::judgeHit(_indicate._list, h).value_or(false);
    nlohmann::json hitcards = nlohmann::json::array();
    if (first) hitcards.push_back(transport::wireName(h));
    for (const auto& c : _indicate._list)
        if (c) hitcards.push_back(transport::wireName(*c));
    if (!first) hitcards.push_back(transport::wireName(h));
    if (playPreloader::Inst) playPreloader::Inst->EnablePreloader(10);
    if (GS::Inst)
        GS::Inst->SocketHandler_OnSocketEmit(
            transport::en::HIT,
            {{"c", transport::wireName(h)}, {"hitIndex", _indicate._seatIndex}, {"hitcards", hitcards}});
    leaveSpreadMode();
}
