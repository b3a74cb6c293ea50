/*
 * Runs the local player's hand: sorting, lining up on the slots, dragging, discarding and picking
 * cards into a spread group. UserCards mirrors the hand's child cards in sibling order, and the
 * drag code relies on the two agreeing, so swaps change both and ReArrUpdateGrp ends by reading
 * the list back from the children. A picked card moves from UserCards to _tmpGrpList and to
 * another parent, and returns through ReturnGroupToHand or putGroupBack. Discards and spreads are
 * sent to the server; a refused discard gives the turn back in DiscardRefused.
 */
#include "table/local_hand.h"

#include <algorithm>

#include "cards/card_sort.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "protocol/card_wire_name.h"
#include "protocol/event_codes.h"
#include "rules/spread_points.h"
#include "state/gs.h"
#include "table/play_preloader.h"

// Gives the first slot of a centred row: 13 cards start at (15 - 13) / 2 = 1, 10 cards at 2, and
// an empty row at 7. The spread group uses the same rule for its own slots.
int LocalHand::HandSlotOffset(int count) {
    // 15 slots: 14 or 15 cards start at 0, each two cards fewer start one slot further right.
    return count >= 15 ? 0 : (15 - std::max(count, 0)) / 2;
}

void LocalHand::setFifteenthSlot(bool active) {
    if (auto slot = userCardRef[14].lock()) slot->setActive(active);
}

// Collects the records of the given cards, followed by the hand's if asked for. Cards that are
// gone or have no record are left out, so positions in the result need not match those in the
// list.
CardList LocalHand::GetCARD_List(const std::vector<engine::Ref<CardCell>>& _list, bool isUserCardInclude) const {
    CardList out;
    for (const auto& r : _list)
        if (auto c = r.lock(); c && c->_card) out.push_back(c->_card);
    if (isUserCardInclude)
        for (const auto& r : UserCards)
            if (auto c = r.lock(); c && c->_card) out.push_back(c->_card);
    return out;
}

// ---- sorting

void LocalHand::InitSort() {
    CardList records = GetCARD_List({}, true);
    cards::SortCardTypeValue(records);
    // The sorted records are moved into the routine, which takes them by value, since it goes on
    // after this method has returned.
    startRoutine(SortCard(std::move(records)));
}

// Places one card per frame, finding it in the hand by name. Nothing waits inside the inner loop,
// so UserCards may change between frames without upsetting the walk.
engine::Routine LocalHand::SortCard(CardList array) {
    const int offset = HandSlotOffset(static_cast<int>(array.size()));
    for (size_t i = 0; i < array.size(); ++i) {
        for (const auto& r : UserCards) {
            auto c = r.lock();
            if (!c || !c->_card || c->_card->card_name != array[i]->card_name) continue;
            c->setAsLastSibling();
            // The places before i are already final, so moving this card to i pushes just the
            // unsorted ones back.
            c->setSiblingIndex(static_cast<int>(i));
            const int slot = offset + static_cast<int>(i);
            if (slot < 15)
                if (auto marker = userCardRef[static_cast<size_t>(slot)].lock()) {
                    // A move still under way would carry the card off its slot again.
                    c->cancelTweens();
                    c->setPosition(marker->position());
                }
            break;
        }
        co_await engine::NextFrame{};
    }
    co_await engine::NextPhysicsStep{};
    // The children now stand in sorted order, and UserCards is rebuilt to follow them.
    ClearReassign();
}

void LocalHand::ClearReassign() {
    UserCards.clear();
    for (const auto& child : children())
        if (auto c = std::dynamic_pointer_cast<CardCell>(child); c && !c->isDestroyed()) {
            c->scriptEnabled = true;
            c->setShadow(false);
            UserCards.push_back(c);
        }
}

// ---- keeping the hand on its slots

void LocalHand::RePosCards(float waitTime, bool openCard) { startRoutine(rePosCards(waitTime, openCard)); }

engine::Routine LocalHand::rePosCards(float waitTime, bool openCard) {
    // The last slot is needed for a hand of 15 alone; it is switched before the wait, so the slots
    // are settled when the cards start to move.
    setFifteenthSlot(UserCards.size() == 15);
    if (waitTime > 0) co_await engine::WaitRealSeconds{waitTime};
    ReArrUpdateGrp(openCard);
}

// Slides the cards to their centred slots in UserCards order, then refreshes the list from the
// seat. A card past the fifteenth slot is not moved, and one that is gone leaves its slot empty
// for this pass.
void LocalHand::ReArrUpdateGrp(bool openCard) {
    const int count = static_cast<int>(UserCards.size());
    const int offset = HandSlotOffset(count);
    if (count > 15) engine::Log::warning("table: ", count, " cards in the hand; the slots hold 15, the rest stay put");
    for (int i = 0; i < count; ++i) {
        auto c = UserCards[static_cast<size_t>(i)].lock();
        const int slot = offset + i;
        if (!c || slot >= 15) continue;
        if (auto marker = userCardRef[static_cast<size_t>(slot)].lock())
            engine::Tween::move(c, marker->position(), 0.3f);
        c->UpdateSize(true, c->cardSize);
        if (openCard) c->ShowFace();
    }
    ClearUserCard_ReArrangeUserCard();
}

// Rebuilds UserCards from the cards in the local seat's container and undoes what a drag left
// behind, such as the 1.2 scale and the shadow. Without a local seat the list stays empty.
void LocalHand::ClearUserCard_ReArrangeUserCard() {
    UserCards.clear();
    auto seat = localSeat ? localSeat() : nullptr;
    if (!seat) return;
    for (const auto& c : seat->playerCardList()) {
        if (c->localScale().x > 1) c->CardScaleRePos(1);
        c->scriptEnabled = true;
        c->setShadow(false);
        c->setCardColor(engine::Color::white());
        UserCards.push_back(c);
    }
}

// Creates the cards of a rejoin and lays them from slot 0 on, in the order of the snapshot.
void LocalHand::layRestoredCards(HUDPlayer& seat, const nlohmann::json& cards) {
    UserCards.clear();
    size_t k = 0;
    for (const auto& name : cards) {
        if (k >= 15) {
            engine::Log::warning("seat: more than 15 cards for the local hand; \"", fieldText(name), "\" is left out");
            break;
        }
        auto cell = seat.GetCardCell(fieldText(name));
        if (!cell) break;
        engine::Vec3 target = seat.getSiblingTargetPosition(*cell);
        if (auto marker = userCardRef[k].lock()) {
            // Markers are known by world position, while CardReInit gets a position within the
            // card's parent, as the sibling position used without a marker is; hence the
            // conversion.
            const engine::Vec2 p = cell->worldToParent(marker->position().xy());
            target = {p.x, p.y, 0};
        }
        cell->CardReInit(target, 0, true);
        UserCards.push_back(cell);
        ++k;
    }
}

// ---- dragging and dropping

void LocalHand::adopt(CardCell& cell) {
    // The callbacks live in the cards, so they hold the hand weakly. Once the hand is gone a drag
    // is refused and the other events do nothing.
    auto self = ref<LocalHand>();
    cell.onDragBegin = [self](CardCell& c) {
        auto h = self.lock();
        return h && h->beginDrag(c);
    };
    cell.onDragMove = [self](CardCell& c, const engine::PointerEvent& e) {
        if (auto h = self.lock()) h->drag(c, e);
    };
    cell.onDragEnd = [self](CardCell& c) {
        if (auto h = self.lock()) h->endDrag(c);
    };
    cell.onRelease = [self](CardCell& c, const engine::PointerEvent& e) {
        if (auto h = self.lock()) h->release(c, e);
    };
    cell.onDiscard = [self](CardCell& c) {
        if (auto h = self.lock()) h->ThrowCard(c);
    };
}

// The world position of the slot for a hand index: with 10 cards, index 0 is slot 2. Outside the
// slots it answers with the given card's own position.
engine::Vec3 LocalHand::GetLeftTargetPos(const CardCell& cell, int index) const {
    const int slot = HandSlotOffset(static_cast<int>(UserCards.size())) + index;
    if (slot < 0 || slot >= 15) return cell.position();
    auto marker = userCardRef[static_cast<size_t>(slot)].lock();
    return marker ? marker->position() : cell.position();
}

void LocalHand::neighbours(CardCell& cell) const {
    cell.preCard.reset();
    cell.nextCard.reset();
    const int n = static_cast<int>(UserCards.size());
    const int i = cell.sourceIndex;
    // sourceIndex comes from the sibling order and may lie past the end of UserCards, so both
    // sides are checked.
    if (i - 1 >= 0 && i - 1 < n) cell.preCard = UserCards[static_cast<size_t>(i - 1)];
    if (i + 1 < n) cell.nextCard = UserCards[static_cast<size_t>(i + 1)];
}

// Exchanges the dragged card with the one on its left in the list and in the sibling order. With i
// = 3 the dragged card becomes 2 and its neighbour 3; the neighbour alone is tweened, as the
// dragged card follows the pointer.
void LocalHand::SwapLeftCard(CardCell& cell, int i) {
    if (i <= 0 || i >= static_cast<int>(UserCards.size())) return;
    std::swap(UserCards[static_cast<size_t>(i)], UserCards[static_cast<size_t>(i - 1)]);
    auto neighbour = UserCards[static_cast<size_t>(i)].lock();
    cell.setSiblingIndex(i - 1);
    if (neighbour) neighbour->setSiblingIndex(i);
    cell.sourceIndex = i - 1;
    if (neighbour) engine::Tween::move(neighbour, GetLeftTargetPos(cell, i), 0.2f);
    neighbours(cell);
}

void LocalHand::SwapRightCard(CardCell& cell, int i) {
    if (i < 0 || i + 1 >= static_cast<int>(UserCards.size())) return;
    std::swap(UserCards[static_cast<size_t>(i)], UserCards[static_cast<size_t>(i + 1)]);
    auto neighbour = UserCards[static_cast<size_t>(i)].lock();
    if (neighbour) neighbour->setSiblingIndex(i);
    cell.setSiblingIndex(i + 1);
    cell.sourceIndex = i + 1;
    if (neighbour) engine::Tween::move(neighbour, GetLeftTargetPos(cell, i), 0.2f);
    neighbours(cell);
}

engine::Vec2 LocalHand::worldPoint(const engine::PointerEvent& e) const {
    const engine::Camera& cam = mainCam ? *mainCam : engine::Scene::current()->camera();
    return cam.screenToWorld(e.screenPosition);
}

bool LocalHand::beginDrag(CardCell& cell) {
    if (isDealing) return false;
    cell.setShadow(true);
    engine::Tween::scale(cell.shared_from_this(), 1.2f, 0.2f);
    // From here on sourceIndex is used as an index into UserCards, which holds as long as list and
    // siblings are in the same order.
    cell.sourceIndex = cell.siblingIndex();
    neighbours(cell);
    return true;
}

void LocalHand::drag(CardCell& cell, const engine::PointerEvent& e) {
    if (isDealing) return;
    const engine::Vec2 world = worldPoint(e);
    // The z is kept, so the drag moves the card in the plane alone.
    cell.setPosition(engine::Vec3{world.x, world.y, cell.position().z});
    if (isSpreadCard) return;
    const float half = cell.size().x * cell.localScale().x / 2;
    const float x = world.x;
    if (e.delta.x < 0) {
        auto first = userCardRef[0].lock();
        auto pre = cell.preCard.lock();
        // A swap happens when the card's centre passes its neighbour's, and not once the pointer
        // is more than half a card beyond the first slot. One event swaps at most one place;
        // SwapLeftCard then sets the next neighbours to compare with.
        if (first && pre && x >= first->position().x - half && cell.position().x <= pre->position().x)
            SwapLeftCard(cell, cell.sourceIndex);
    } else {
        const int n = static_cast<int>(UserCards.size());
        auto next = cell.nextCard.lock();
        if (next && n > 0 && x <= GetLeftTargetPos(cell, n - 1).x + half && cell.position().x >= next->position().x)
            SwapRightCard(cell, cell.sourceIndex);
    }
}

void LocalHand::endDrag(CardCell& cell) {
    if (isDealing) return;
    cell.setShadow(false);
    engine::Tween::scale(cell.shared_from_this(), 1, 0.2f);
    // Out of turn, or before a card was taken, release() returns without lining up the hand, so a
    // card dragged about is sent back to its slot here.
    if (!cell._isRelease && (!userTurn || !cardTaken)) ReArrUpdateGrp(false);
    cell._isRelease = false;
}

void LocalHand::release(CardCell& cell, const engine::PointerEvent& e) {
    if (!userTurn || isDealing) return;
    if (isSpreadCard) {
        // In spread mode a release picks the card for the group instead of discarding it.
        if (spreadPick) spreadPick(cell);
        return;
    }
    if (!cardTaken) return;
    auto onto = pile ? pile() : nullptr;
    if (onto && onto->containsWorldPoint(worldPoint(e))) cell.ThrowCard();
    else ReArrUpdateGrp(false);
}

// ---- the discard

void LocalHand::ThrowCard(CardCell& cell) {
    // Cards picked into a group are still the hand's: they go back before the discard.
    ReturnGroupToHand();
    if (clearHits) clearHits();
    if (blockTouches) blockTouches(1);
    // The tweens of the drag must stop first, or they would overwrite the scale set below.
    cell.cancelTweens();
    // Cleared before the server answers, so a second release cannot discard another card;
    // DiscardRefused sets it again.
    userTurn = false;
    cell.setShadow(false);
    cell.setLocalScale(1);
    sendDiscard(cell);
}

void LocalHand::sendDiscard(CardCell& cell) {
    if (!cell._card || !GS::Inst) return;
    // Remembered before sending: DiscardRefused takes an empty name to mean that no discard is
    // waiting and ignores the call.
    pendingDiscard_ = cell._card->card_name;
    if (playPreloader::Inst) playPreloader::Inst->EnablePreloader(10);
    GS::Inst->SocketHandler_OnSocketEmit(transport::en::TCD, {{"c", transport::wireName(*cell._card)}});
}

void LocalHand::DiscardRefused() {
    if (pendingDiscard_.empty()) return;
    engine::Log::info("table: the discard of ", pendingDiscard_, " was refused; the turn goes on");
    pendingDiscard_.clear();
    userTurn = true;
    ReArrUpdateGrp(false);
}

// ---- the group of spread mode

void LocalHand::ReturnGroupToHand() {
    bool moved = false;
    for (auto& r : _tmpGrpList) {
        auto c = r.lock();
        if (!c || c->isPendingDestroy()) continue;
        c->cancelTweens();
        c->setParent(shared_from_this(), true);
        // Inside a run a joker stands for another card; back in the hand it must count as a plain
        // joker again.
        if (c->_card && c->_card->isJoker()) c->_card->setJokerDefaultDetail();
        UserCards.push_back(c);
        moved = true;
    }
    _tmpGrpList.clear();
    countPoints = 0;
    if (moved) RePosCards(0.05f, false);
    // Reported even when no card moved, since the group and its points have been cleared either
    // way.
    if (onGroupChanged) onGroupChanged();
}

// Returns the group with the cards' buttons switched off. Unlike ReturnGroupToHand it leaves
// countPoints and the jokers' details alone and does not call onGroupChanged.
void LocalHand::putGroupBack() {
    if (_tmpGrpList.empty()) return;
    for (auto& r : _tmpGrpList) {
        auto c = r.lock();
        if (!c) continue;
        c->scriptEnabled = false;
        c->setButtonEnabled(false);
        c->setParent(shared_from_this(), true);
        UserCards.push_back(c);
    }
    ReArrUpdateGrp(false);
    _tmpGrpList.clear();
}

void LocalHand::MoveSpreadAndHeatCard(CardCell& cell) { cell.startRoutine(pickIntoGroup(cell.ref<CardCell>())); }

// Leaves exactly the slots from offset on active: offset 6 and count 3 show 6, 7 and 8. layGroup
// must get the same offset, or the cards would land beside the visible slots.
void LocalHand::showGroupSlots(int offset, int count) {
    for (auto& r : spreadCardRef)
        if (auto s = r.lock()) s->setActive(false);
    for (int i = offset; i < offset + count && i < 15; ++i)
        if (auto s = spreadCardRef[static_cast<size_t>(i)].lock()) s->setActive(true);
}

void LocalHand::layGroup(int offset, float seconds) {
    for (size_t i = 0; i < _tmpGrpList.size(); ++i) {
        auto c = _tmpGrpList[i].lock();
        const size_t slot = static_cast<size_t>(offset) + i;
        if (!c || slot >= 15) continue;
        if (auto marker = spreadCardRef[slot].lock()) engine::Tween::move(c, marker->position(), seconds);
        c->UpdateSize(true, c->cardSize);
    }
}

GroupType LocalHand::groupKind() {
    CardList records = GetCARD_List(_tmpGrpList, false);
    return roboMove_.classify(records);
}

// The points toward the threshold count once the server has taken the spread ("SPRD"), so a
// refused spread leaves them as they were.
bool LocalHand::sendSpread() {
    nlohmann::json meld = nlohmann::json::array();
    for (auto& r : _tmpGrpList)
        if (auto c = r.lock(); c && c->_card) meld.push_back(transport::wireName(*c->_card));
    // Fewer than three cards make no spread; false tells the caller that nothing was sent.
    if (meld.size() < 3) return false;
    if (playPreloader::Inst) playPreloader::Inst->EnablePreloader(10);
    if (GS::Inst) GS::Inst->SocketHandler_OnSocketEmit(transport::en::SPRD, {{"meld", meld}, {"points", countPoints}});
    return true;
}

// Moves one card from the hand into the group, then classifies, counts and lays out the group
// again. The card is held strongly throughout, as the routine waits in between.
engine::Routine LocalHand::pickIntoGroup(engine::Ref<CardCell> ref) {
    auto cell = ref.lock();
    if (!cell) co_return;
    const int before = static_cast<int>(_tmpGrpList.size());
    // Taken from the size before the card joins: with 2 cards it is 13 / 2 = 6, so the third makes
    // slots 6 to 8 visible.
    const int offset = HandSlotOffset(before);
    const auto inGroup = std::find_if(_tmpGrpList.begin(), _tmpGrpList.end(),
                                      [&](const engine::Ref<CardCell>& r) { return r.lock() == cell; });
    // A card that is already in the group is not added twice; the group is just laid out again.
    if (inGroup != _tmpGrpList.end()) {
        showGroupSlots(offset, before);
        co_await engine::WaitRealSeconds{0.05f};
        layGroup(offset, 0.25f);
        co_return;
    }
    // One card has to stay in the hand, so the last one goes back to its slot with a message.
    if (UserCards.size() < 2) {
        ReArrUpdateGrp(false);
        GS::ShowToastMsg("You cannot discard your last card.", 0);
        co_return;
    }
    if (!_tmpGrpList.empty() && clearHits) clearHits();
    _tmpGrpList.push_back(ref);
    std::erase_if(UserCards, [&](const engine::Ref<CardCell>& r) { return r.lock() == cell; });
    const GroupType kind = groupKind();
    showGroupSlots(offset, static_cast<int>(_tmpGrpList.size()));
    // Gives the newly shown slots a moment before layGroup reads their positions.
    co_await engine::WaitRealSeconds{0.05f};
    auto group = SpreadTempParent.lock();
    if (!group) co_return;
    cell->setParent(group, true);

    // Counted afresh on every pick, because a new card can change the kind of group.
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
    // Closes the gap in the hand. This must follow the change of parent, because the hand is read
    // back from its children and the picked card would otherwise be listed again.
    RePosCards(0, false);
    if (onPicked) onPicked();
}
