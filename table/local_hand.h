#pragma once
// LocalHand: the local player's hand on the table: the container its cards lie in, their slots,
// their order and sorting, dragging and dropping them, the group picked for a spread, and the
// discard and spread requests. The table screen owns it and answers its few questions through
// the callback members below.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cards/card.h"
#include "engine/camera.h"
#include "engine/node.h"
#include "engine/routine.h"
#include "rules/robot_move.h"
#include "table/card_cell.h"
#include "table/hud_player.h"

class LocalHand : public engine::Node {
public:
    // The hand's slots (15) and the group's slots over them, made by the table's template.
    std::array<engine::Ref<engine::Node>, 15> userCardRef;
    std::array<engine::Ref<engine::Node>, 15> spreadCardRef;
    engine::Ref<engine::Node> SpreadTempParent;  // the container of the group's cards
    engine::Camera* mainCam = nullptr;

    std::vector<engine::Ref<CardCell>> UserCards;
    std::vector<engine::Ref<CardCell>> _tmpGrpList;
    bool cardTaken = false;
    bool userTurn = false;
    bool isSpreadCard = false;
    bool isDealing = false;  // no touch moves the hand while its cards are dealt
    int countPoints = 0;

    // ---- what the hand asks of the table
    // The local seat, whose cards are the hand's (null while the player is not seated).
    std::function<std::shared_ptr<HUDPlayer>()> localSeat;
    // The open pile: a card dropped on it is discarded.
    std::function<std::shared_ptr<engine::Node>()> pile;
    // A tap on a hand card in spread mode (the group picking of spread mode).
    std::function<void(CardCell&)> spreadPick;
    // The spreads offered for a hit go dark (a discard, a new pick).
    std::function<void()> clearHits;
    // No touch reaches the table for that many seconds (the discard's flight).
    std::function<void(float seconds)> blockTouches;
    // A card was picked into the group and the rest of the hand laid out again.
    std::function<void()> onPicked;
    // The group went back into the hand or was laid.
    std::function<void()> onGroupChanged;

    // ---- layout and sorting
    static int HandSlotOffset(int count);
    void setFifteenthSlot(bool active);
    void InitSort();
    void RePosCards(float waitTime, bool openCard);
    void ReArrUpdateGrp(bool openCard);
    void ClearUserCard_ReArrangeUserCard();
    void ClearReassign();
    CardList GetCARD_List(const std::vector<engine::Ref<CardCell>>& _list, bool isUserCardInclude) const;
    // Lays the cards of a rejoin's snapshot into the hand, face down; the seat makes their views.
    void layRestoredCards(HUDPlayer& seat, const nlohmann::json& cards);

    // ---- dragging and dropping (the card view's touches, given to the hand)
    // Gives the card view the hand's touch handling and its discard.
    void adopt(CardCell& cell);
    // World position of the hand slot for hand position `index` (the card's own when none).
    engine::Vec3 GetLeftTargetPos(const CardCell& cell, int index) const;
    void SwapLeftCard(CardCell& cell, int i);
    void SwapRightCard(CardCell& cell, int i);

    // ---- the discard
    // The card view's discard: the group returns, the card's touch ends, the request goes out.
    void ThrowCard(CardCell& cell);
    // The discard request: busy overlay, then "TCD" with the card's name.
    void sendDiscard(CardCell& cell);
    // The local discard request went out and was refused: the card goes back and the turn is
    // the player's again.
    void DiscardRefused();
    // The turn ended: a discard asked for is answered no more.
    void forgetDiscard() { pendingDiscard_.clear(); }

    // ---- the group of spread mode
    // A tap on a hand card in spread mode: starts the pick routine on that card.
    void MoveSpreadAndHeatCard(CardCell& cell);
    // The group's cards go back into the hand (cancel, a discard, a pick of the hint).
    void ReturnGroupToHand();
    // At the end of the turn the group's cards go back, out of touch until the hand is laid again.
    void putGroupBack();
    // What the group is (the meld checks' verdict on its records).
    GroupType groupKind();
    // The spread request of the group; false when the group is too small to send.
    bool sendSpread();

private:
    engine::Routine SortCard(CardList array);
    engine::Routine rePosCards(float waitTime, bool openCard);
    engine::Routine pickIntoGroup(engine::Ref<CardCell> cell);
    void showGroupSlots(int offset, int count);
    void layGroup(int offset, float seconds);
    void neighbours(CardCell& cell) const;
    bool beginDrag(CardCell& cell);
    void drag(CardCell& cell, const engine::PointerEvent& e);
    void endDrag(CardCell& cell);
    void release(CardCell& cell, const engine::PointerEvent& e);
    engine::Vec2 worldPoint(const engine::PointerEvent& e) const;

    RobotMove roboMove_;
    std::string pendingDiscard_;  // the card of a "TCD" request not yet answered
};
