// Spread mode: picking a group from the hand, judging and counting it, offering hits for a single
// card, and the requests that lay a spread, hit one, or take the spreads laid back.
#include <algorithm>

#include "cards/card_sort.h"
#include "engine/tween.h"
#include "protocol/card_wire_name.h"
#include "protocol/event_codes.h"
#include "rules/hit_judge.h"
#include "rules/spread_points.h"
#include "table/play_preloader.h"
#include "table/play_ui.h"

namespace {

void showNode(const engine::Ref<engine::Button>& node, bool on) {
    if (auto n = node.lock()) n->setActive(on);
}

}  // namespace

void PlayUI::SpreadOptions(const std::string& str) {
    if (str == "spread" || str == "layoff") {
        if (!userTurn) return;
        if (auto p = layoffPopup.lock()) p->setActive(false);
        isSpreadCard = true;
        TableSpread(false);
        if (auto b = btnFinish.lock()) b->setInteractable(false);
        showNode(_tableSpreadBtn, false);
        showNode(btnFinish, true);
        showNode(btnCancel, true);
        // A group left on the slots by a refused request can be sent again as it is.
        refreshFinish();
        if (onSpreadModeChanged) onSpreadModeChanged();
    } else if (str == "finish") {
        if (!userTurn || !isSpreadCard) return;
        sendSpread();
    } else if (str == "cancel") {
        const int threshold = GS::Inst ? GS::Inst->table.layoffValue : 51;
        if (manna_points < threshold && GS::Inst)
            GS::Inst->SocketHandler_OnSocketEmit(transport::en::CANCEL_LAYOFF, nlohmann::json::object());
        leaveSpreadMode();
        ReturnGroupToHand();
        ClearhitIndicator();
    } else if (str == "cancellayoff") {
        if (GS::Inst) GS::Inst->SocketHandler_OnSocketEmit(transport::en::CANCEL_LAYOFF, nlohmann::json::object());
        if (auto p = layoffPopup.lock()) p->setActive(false);
    }
}

void PlayUI::leaveSpreadMode() {
    isSpreadCard = false;
    TableSpread(true);
    showNode(_tableSpreadBtn, true);
    showNode(btnFinish, false);
    showNode(btnCancel, false);
    if (onSpreadModeChanged) onSpreadModeChanged();
}

// The points toward the threshold count once the server has taken the spread ("SPRD"), so a
// refused spread leaves them as they were.
void PlayUI::sendSpread() {
    nlohmann::json meld = nlohmann::json::array();
    for (auto& r : _tmpGrpList)
        if (auto c = r.lock(); c && c->_card) meld.push_back(transport::wireName(*c->_card));
    if (meld.size() < 3) return;
    if (playPreloader::Inst) playPreloader::Inst->EnablePreloader(10);
    if (GS::Inst) GS::Inst->SocketHandler_OnSocketEmit(transport::en::SPRD, {{"meld", meld}, {"points", countPoints}});
    leaveSpreadMode();
}

void PlayUI::ReturnGroupToHand() {
    auto hand = userCardParent.lock();
    bool moved = false;
    for (auto& r : _tmpGrpList) {
        auto c = r.lock();
        if (!c || !hand || c->isPendingDestroy()) continue;
        c->cancelTweens();
        c->setParent(hand, true);
        if (c->_card && c->_card->isJoker()) c->_card->setJokerDefaultDetail();
        UserCards.push_back(c);
        moved = true;
    }
    _tmpGrpList.clear();
    countPoints = 0;
    if (moved) RePosCards(0.05f, false);
    if (onSpreadModeChanged) onSpreadModeChanged();
}

void PlayUI::MoveSpreadAndHeatCard(CardCell& cell) { cell.startRoutine(pickIntoGroup(cell.ref<CardCell>())); }

void PlayUI::showGroupSlots(int offset, int count) {
    for (auto& r : spreadCardRef)
        if (auto s = r.lock()) s->setActive(false);
    for (int i = offset; i < offset + count && i < 15; ++i)
        if (auto s = spreadCardRef[static_cast<size_t>(i)].lock()) s->setActive(true);
}

void PlayUI::layGroup(int offset, float seconds) {
    for (size_t i = 0; i < _tmpGrpList.size(); ++i) {
        auto c = _tmpGrpList[i].lock();
        const size_t slot = static_cast<size_t>(offset) + i;
        if (!c || slot >= 15) continue;
        if (auto marker = spreadCardRef[slot].lock()) engine::Tween::move(c, marker->position(), seconds);
        c->UpdateSize(true, c->cardSize);
    }
}

GroupType PlayUI::groupKind() {
    CardList records = GetCARD_List(_tmpGrpList, false);
    return _roboMove.classify(records);
}

void PlayUI::refreshFinish() {
    const bool ready = _tmpGrpList.size() > 2 && groupKind() != GroupType::None;
    if (auto b = btnFinish.lock()) b->setInteractable(ready);
}

engine::Routine PlayUI::pickIntoGroup(engine::Ref<CardCell> ref) {
    auto cell = ref.lock();
    if (!cell) co_return;
    const int before = static_cast<int>(_tmpGrpList.size());
    const int offset = HandSlotOffset(before);
    const auto inGroup = std::find_if(_tmpGrpList.begin(), _tmpGrpList.end(),
                                      [&](const engine::Ref<CardCell>& r) { return r.lock() == cell; });
    if (inGroup != _tmpGrpList.end()) {
        showGroupSlots(offset, before);
        co_await engine::WaitRealSeconds{0.05f};
        layGroup(offset, 0.25f);
        co_return;
    }
    if (UserCards.size() < 2) {
        ReArrUpdateGrp(false);
        GS::ShowToastMsg("You have no permission to throw all cards", 0);
        co_return;
    }
    if (!_tmpGrpList.empty()) ClearhitIndicator();
    _tmpGrpList.push_back(ref);
    std::erase_if(UserCards, [&](const engine::Ref<CardCell>& r) { return r.lock() == cell; });
    const GroupType kind = groupKind();
    showGroupSlots(offset, static_cast<int>(_tmpGrpList.size()));
    co_await engine::WaitRealSeconds{0.05f};
    auto group = SpreadTempParent.lock();
    if (!group) co_return;
    cell->setParent(group, true);

    countPoints = 0;
    if (kind == GroupType::Trio || kind == GroupType::None) {
        for (auto& r : _tmpGrpList)
            if (auto c = r.lock(); c && c->_card) countPoints += rules::spreadCardPoints(*c->_card);
    } else {
        // A run lies in suit and value order, a joker in the place of the card it stands for.
        CardList records = GetCARD_List(_tmpGrpList, false);
        cards::SortCardTypeValue(records);
        std::vector<engine::Ref<CardCell>> ordered;
        for (size_t i = 0; i < records.size(); ++i)
            for (auto& r : _tmpGrpList)
                if (auto c = r.lock(); c && c->_card == records[i]) {
                    c->setSiblingIndex(static_cast<int>(i));
                    countPoints += rules::spreadCardPoints(*c->_card);
                    ordered.push_back(r);
                    break;
                }
        _tmpGrpList = std::move(ordered);
    }
    layGroup(offset, 0.4f);
    const int threshold = GS::Inst ? GS::Inst->table.layoffValue : 51;
    if (_tmpGrpList.size() <= 1 && (manna_points == 0 || manna_points >= threshold)) ShowPossibleHitOptions(false);
    RePosCards(0, false);
    refreshFinish();
    if (onSpreadModeChanged) onSpreadModeChanged();
}

void PlayUI::ShowPossibleHitOptions(bool isAllClear) {
    ClearhitIndicator();
    if (isAllClear || _tmpGrpList.size() != 1) return;
    auto hit = _tmpGrpList.front().lock();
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
    if (_tmpGrpList.size() != 1 || !userTurn) return;
    auto hit = _tmpGrpList.front().lock();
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
            transport::en::HIT, {{"c", transport::wireName(h)}, {"hitIndex", _indicate._seatIndex}, {"hitcards", hitcards}});
    leaveSpreadMode();
}
