// The local player's turn, draws from the closed deck and the open pile, discards, and what the
// server reports of the other seats' draws, discards and time-outs.
#include <algorithm>
#include <cctype>

#include "engine/log.h"
#include "engine/tween.h"
#include "platform/services.h"
#include "protocol/event_codes.h"
#include "table/play_preloader.h"
#include "table/play_ui.h"
#include "table/table_layout.h"

namespace {

void showNode(const engine::Ref<engine::Node>& node, bool on) {
    if (auto n = node.lock()) n->setActive(on);
}

// A button that cannot be pressed now is shown faded, so the player sees what is offered.
void enableButton(const engine::Ref<engine::Button>& button, bool on, bool fade = true) {
    if (auto b = button.lock()) {
        b->setInteractable(on);
        // With fade false the alpha stays as it was; the deck button is switched that way, so it
        // never looks dimmed.
        if (fade) b->setAlpha(on ? 1.0f : 0.45f);
    }
}

}  // namespace

// Opens the local turn in one of two states. Normally a draw is due, so the deck and the top of
// the open pile are offered. On the first turn, or when the seat's state says the draw or a spread
// is already made, the turn goes straight to the discard: "ppc" becomes "PPC", matches, and
// cardTaken is set.
void PlayUI::UserTurnEnable(HUDPlayer& _player, bool isFirstTurn) {
    if (!GS::Inst) return;
    GS::Inst->PlaySFX(3);
    if (GS::Inst->player.isVibrateOn) platform::Services::current().vibration->vibrate();
    hand->userTurn = true;
    enableButton(_sortBtn, true);
    // TakeCardFromDeck sends nothing while this flag is set, so one left over from spread mode
    // would block the draw.
    hand->isSpreadCard = false;
    // A rejoin hands back the server's own spelling ("ppc"): a draw already made is a draw made.
    std::string s = _player._player.s;
    // The lambda takes an unsigned char because toupper is undefined for negative values, which a
    // plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    if (!isFirstTurn && s != transport::en::PPC && s != transport::en::SPRD) {
        // This branch leaves cardTaken alone and counts on the previous turn's end (UserThrowCard
        // or DisableTurnEnable) having set it to false.
        showNode(handIndicator[0], true);
        enableButton(deckInitCard, true, false);
        if (auto t = _tableMsg.lock()) t->setText("Draw a card from the deck or the open pile");
    } else {
        hand->cardTaken = true;
        // Must come before the message is set, since TableSpread empties _tableMsg.
        TableSpread(true);
        if (auto t = _tableMsg.lock()) t->setText("Drop a card on the open pile to discard");
    }
    // "TAKE" only where there is a card to take and a draw is due.
    if (!openDeckCard.empty())
        if (auto top = openDeckCard.back().lock()) {
            top->setButtonEnabled(true);
            showNode(handIndicator[1], !hand->cardTaken);
        }
    if (isFirstTurn) enableButton(deckInitCard, false, false);
}

// Despite its name it only hides: both draw indicators go when it is not the local turn or the
// draw is made. It reads userTurn and cardTaken, so callers set those flags first.
void PlayUI::UserShowOptions() {
    if (!hand->userTurn || hand->cardTaken) {
        showNode(handIndicator[0], false);
        showNode(handIndicator[1], false);
    }
}

// Besides switching the spread button it wipes the table message, so a caller with something to
// say writes it afterwards.
void PlayUI::TableSpread(bool isEnable) {
    if (auto t = _tableMsg.lock()) t->setText("");
    enableButton(_tableSpreadBtn, isEnable);
}

// Ends the local turn from whatever state it is in, spread mode included. It runs when a seat's
// timer reports the time is up and at each table reset. The flags are cleared first because
// UserShowOptions would keep the indicators up while userTurn is true and cardTaken false.
void PlayUI::DisableTurnEnable() {
    hand->cardTaken = false;
    hand->userTurn = false;
    hand->forgetDiscard();
    TableSpread(false);
    UserShowOptions();
    enableButton(_sortBtn, false);
    ClearhitIndicator();
    hand->isSpreadCard = false;
    TableSpread(false);
    // Swaps the spread mode buttons back as leaveSpreadMode does, for a turn that ends while the
    // mode is still open.
    if (auto b = _tableSpreadBtn.lock()) b->setActive(true);
    if (auto b = btnFinish.lock()) b->setActive(false);
    if (auto b = btnCancel.lock()) b->setActive(false);
    hand->putGroupBack();
}

// Undoes ShowPossibleHitOptions: each spread it marked is switched off, and those destroyed
// meanwhile are skipped by the weak lock.
void PlayUI::ClearhitIndicator() {
    for (auto& r : _tmpHitList)
        if (auto p = r.lock()) p->EnableDisable(false);
    _tmpHitList.clear();
}

// Only asks the server: index 0 sends PPC, any other value PTC. The turn's state does not change
// here; cardTaken is set once UserTakeCard shows the card.
void PlayUI::TakeCardFromDeck(int index) {
    if (hand->isSpreadCard) return;
    if (playPreloader::Inst) playPreloader::Inst->EnablePreloader(10);
    if (GS::Inst)
        GS::Inst->SocketHandler_OnSocketEmit(index == 0 ? transport::en::PPC : transport::en::PTC,
                                             nlohmann::json::object());
}

void PlayUI::CardTakenFromDeck() {
    // Set before UserShowOptions, which then hides both draw indicators because no draw is due any
    // more.
    hand->cardTaken = true;
    enableButton(deckInitCard, false, false);
    UserShowOptions();
    TableSpread(true);
}

// A block still running is stopped first, or its end would switch touches on too early. With one
// second asked at 0.0 and again at 0.5, touches return at 1.5, not at 1.0.
void PlayUI::TouchDeckDisable(float time) {
    touchBlock_.stop();
    touchBlock_ = startRoutine(touchDeckDisable(time));
}

// Stopped during the wait, this routine never reaches the line that turns input on again.
// TouchDeckDisable therefore starts a new one at once after stopping it, and onDestroy switches
// input on itself.
engine::Routine PlayUI::touchDeckDisable(float time) {
    setEventSystemActive(false);
    co_await engine::WaitRealSeconds{time};
    setEventSystemActive(true);
}

// The top of the open pile, or a view made from the card's record when the pile does not hold
// it (the server and this table disagree; the hand must still get the card it names).
static std::shared_ptr<CardCell> takeFromPile(PlayUI& play, const std::string& name, engine::Node& parent) {
    // Entries whose card is already destroyed are dropped on the way, until a live card is found
    // or the pile is empty. The card found is off the pile at this point.
    std::shared_ptr<CardCell> top;
    while (!play.openDeckCard.empty() && !top) {
        top = play.openDeckCard.back().lock();
        play.openDeckCard.pop_back();
    }
    if (top && top->_card && top->_card->card_name == name) return top;
    engine::Log::warning("table: the open pile's top is ", top && top->_card ? top->_card->card_name : "missing",
                         ", the server names ", name);
    // The live top was not the card named, so it goes back on the pile and a separate view is
    // built for the hand.
    if (top) play.openDeckCard.push_back(top);
    CardRef record = play.getCard(name);
    // A name without a record still gets a blank one, so the caller receives a card view and never
    // null.
    if (!record) record = std::make_shared<CARD>(0, 0);
    auto cell = play.makeCard(parent, record);
    if (auto pile = play.deckCardRef[1].lock()) cell->setPosition(pile->position());
    return cell;
}

// Shows the local player's own draw. The turn state moves on before anything is drawn, so the
// discard becomes possible even when the seat's card parent is gone and the method returns early.
void PlayUI::UserTakeCard(bool isDeck, const std::string& _cardName, HUDPlayer& _player) {
    CardTakenFromDeck();
    TouchDeckDisable(1);
    auto parent = _player.tmpCardParent.lock();
    if (!parent) return;
    engine::Vec3 end{};
    bool haveEnd = false;
    // The new card flies to where the last live card of the hand lies. This is read before the
    // push below, after which the last card would be the new one itself.
    for (auto it = hand->UserCards.rbegin(); it != hand->UserCards.rend() && !haveEnd; ++it)
        if (auto c = it->lock()) {
            end = c->position();
            haveEnd = true;
        }
    std::shared_ptr<CardCell> cell;
    if (isDeck) {
        cell = makeCard(*parent, getCardFromDeck(_cardName));
        cell->scriptEnabled = false;
        cell->setButtonEnabled(false);
        if (auto deck = deckCardRef[0].lock()) cell->setPosition(deck->position());
        cell->ShowFace();
        cell->UpdateSize(true, cell->cardSize);
        ShowDeckCount();
    } else {
        cell = takeFromPile(*this, _cardName, *parent);
        cell->UpdateSize(true, cell->cardSize);
        cell->scriptEnabled = false;
        cell->setButtonEnabled(false);
        // A deck card was created under this parent, but one from the pile usually still hangs
        // under TempCardParent and has to be moved over.
        cell->setParent(parent, true);
        if (auto pile = deckCardRef[1].lock()) cell->setPosition(pile->position());
        cell->ShowFace();
    }
    hand->UserCards.push_back(cell);
    // With no live card in the hand there is nothing to aim at, so slot 7 serves as the target.
    if (!haveEnd)
        if (auto slot = hand->userCardRef[7].lock()) end = slot->position();
    engine::Tween::move(cell, end, 0.3f)->setTrans(engine::Trans::Linear);
    hand->RePosCards(0.4f, false);
}

void PlayUI::OpponentTakeCard(bool isDeck, const std::string& _cardName, HUDPlayer& _player) {
    if (GS::Inst) GS::Inst->PlaySFX(4);
    auto parent = _player.tmpCardParent.lock();
    if (!parent) return;
    const engine::Vec3 target = _player.getLastTargetPosition();
    std::shared_ptr<CardCell> cell;
    if (isDeck) {
        cell = makeCard(*parent, getCardFromDeck(_cardName));
        ShowDeckCount();
    } else {
        cell = takeFromPile(*this, _cardName, *parent);
    }
    cell->UpdateSize(false, cell->cardSize);
    // The parent is set before the start position and the move, because localMove reads its target
    // in the parent's space.
    cell->setParent(parent, true);
    if (auto from = deckCardRef[isDeck ? 0 : 1].lock()) cell->setPosition(from->position());
    cell->scriptEnabled = false;
    cell->setButtonEnabled(false);
    engine::Tween::localMove(cell, target, 0.3f)->setTrans(engine::Trans::Linear);
    engine::Tween::scale(cell, table::layout::kFanScale, 0.3f)->setTrans(engine::Trans::Linear);
    cell->ShowBack();
    // The delay equals the length of the tweens, so the seat's cards are reset when the card has
    // arrived. The seat is held weakly as it may leave within that time.
    _player.invoke("ResetUserCards", 0.3f, [seat = _player.ref<HUDPlayer>()] {
        if (auto s = seat.lock()) s->ResetUserCards();
    });
}

// The new card's own button is left to the caller: UserThrowCard leaves it off, RobotThrowCard
// turns it on for the local player to take.
void PlayUI::addToPile(const std::shared_ptr<CardCell>& cell) {
    // Only the top card of the pile can be taken.
    for (auto& r : openDeckCard)
        if (auto c = r.lock()) c->setButtonEnabled(false);
    openDeckCard.push_back(cell);
}

// The server took the card out of the local hand (a discard or a time-out). The table may show
// it in the hand, on the group's slots (a time-out in spread mode), or not yet at all: a client
// running late may still be dealing when the turn's time runs out. Such a card is made from the
// deck and the deal leaves it out. Null when the table holds it nowhere.
std::shared_ptr<CardCell> PlayUI::takeDiscardedCard(const std::string& name) {
    for (auto* list : {&hand->UserCards, &hand->_tmpGrpList})
        for (auto it = list->begin(); it != list->end(); ++it)
            if (auto c = it->lock(); c && c->_card && c->_card->card_name == name) {
                // Erasing invalidates the iterator, so the search has to end here. Only the list
                // entry goes; the card view lives on for the caller to move.
                list->erase(it);
                return c;
            }
    const auto owed = std::find(dealOwed_.begin(), dealOwed_.end(), name);
    auto temp = TempCardParent.lock();
    // Tested before the erase, so that without a parent to build the card under the name stays
    // owed to the deal.
    if (owed == dealOwed_.end() || !temp) return nullptr;
    dealOwed_.erase(owed);
    auto cell = makeCard(*temp, getCardFromDeck(name));
    if (auto deck = deckCardRef[0].lock()) cell->setPosition(deck->position());
    ShowDeckCount();
    return cell;
}

void PlayUI::UserThrowCard(HUDPlayer&, const std::string& throwCard) {
    if (GS::Inst) GS::Inst->PlaySFX(4);
    hand->forgetDiscard();
    std::shared_ptr<CardCell> cell = takeDiscardedCard(throwCard);
    if (!cell) {
        engine::Log::warning("table: the local hand holds no ", throwCard, "; the discard is not shown");
        // The server has already taken the card, so the turn ends here too, even though no card
        // can be shown moving.
        hand->cardTaken = false;
        hand->userTurn = false;
        UserShowOptions();
        return;
    }
    // A tween still running from the deal or a regrouping would pull the card away from the move
    // to the pile.
    cell->cancelTweens();
    cell->setLocalScale(1);
    cell->setCardColor(engine::Color::white());
    if (auto temp = TempCardParent.lock()) cell->setParent(temp, true);
    cell->setShadow(false);
    cell->ShowFace();  // a card of a hand still being dealt lies face down
    if (auto pile = deckCardRef[1].lock())
        engine::Tween::move(cell, pile->position(), 0.3f)->setTrans(engine::Trans::Linear);
    cell->UpdateSize(true, table::layout::kPileCard);
    cell->scriptEnabled = false;
    // The player's own discard cannot be taken back; UserTurnEnable switches on the button of
    // whatever card is on top at the next turn.
    cell->setButtonEnabled(false);
    addToPile(cell);
    hand->cardTaken = false;
    hand->userTurn = false;
    UserShowOptions();
    hand->RePosCards(0.3f, false);
}

void PlayUI::RobotThrowCard(HUDPlayer& _player, const std::string& throwCard) {
    if (GS::Inst) GS::Inst->PlaySFX(4);
    auto seatCard = ClaimSeatCard(_player, throwCard);
    ShowDeckCount();
    if (!seatCard) {
        engine::Log::warning("table: seat ", _player._player.si, " holds no ", throwCard, "; the discard is not shown");
        return;
    }
    auto temp = TempCardParent.lock();
    if (!temp) return;
    auto cell = makeCard(*temp, seatCard->_card);
    // The new view takes over the position and scale of the seat's card, so the exchange is not
    // visible. Both are read before that card is destroyed, and it is gone before the seat resets
    // its cards.
    cell->setPosition(seatCard->position());
    cell->setLocalScale(seatCard->lossyScale());
    cell->UpdateSize(false, table::layout::kPileCard);
    cell->ShowFace();
    cell->setCardColor(engine::Color::white());
    seatCard->destroyImmediate();
    cell->scriptEnabled = false;
    cell->setButtonEnabled(true);
    addToPile(cell);
    cell->setButtonEnabled(true);
    _player.ResetUserCards();
    if (auto pile = deckCardRef[1].lock())
        engine::Tween::move(cell, pile->position(), 0.3f)->setTrans(engine::Trans::Linear);
    engine::Tween::scale(cell, 1, 0.3f)->setTrans(engine::Trans::Linear);
}

// Rebuilds the open pile from the server's list, bottom card first: for three names the third ends
// on top and is the only one that can be taken. An empty list adds no card but still refreshes the
// deck count.
void PlayUI::ReInitopenCard(const nlohmann::json& _openCardArray) {
    auto temp = TempCardParent.lock();
    auto pile = deckCardRef[1].lock();
    if (!temp || !_openCardArray.is_array()) return;
    std::shared_ptr<CardCell> last;
    for (const auto& name : _openCardArray) {
        auto cell = makeCard(*temp, getCardFromDeck(fieldText(name)));
        cell->UpdateSize(true, table::layout::kPileCard);
        cell->ShowFace();
        cell->scriptEnabled = false;
        if (pile) cell->setPosition(pile->position());
        addToPile(cell);
        last = cell;
    }
    if (last) last->setButtonEnabled(true);
    ShowDeckCount();
}

void PlayUI::LabelAnimate(int lblIndex, HUDPlayer& _player, bool isCenter) {
    auto parent = TempCoinParent.lock();
    if (!parent) return;
    auto label = turnPrefeb ? turnPrefeb(*parent) : TurnLabel::Create(*parent);
    label->setLabel(lblIndex);
    // The label starts at the centre or at the seat's coin; with the coin gone it stays where it
    // was created. Either way it then moves to the parent's position.
    if (isCenter) label->setPosition(engine::Vec3{});
    else if (auto coin = _player.coinRef.lock()) label->setPosition(coin->position());
    label->setLocalScale(1);
    label->MoveTransformTarget(1.5f, parent->position());
}

void PlayUI::DiscardRefused() {
    if (hand) hand->DiscardRefused();
}
