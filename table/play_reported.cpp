// What the server reports of spreads, hits and released layoffs at every seat: the cards fly from
// the group or the seat onto the table and back, the spreads are rebuilt on a rejoin, and the two
// hooks that end a round on the table.
#include <algorithm>

#include "cards/deck.h"
#include "engine/log.h"
#include "engine/tween.h"
#include "protocol/card_wire_name.h"
#include "results/round_screen.h"
#include "results/winner_ui.h"
#include "table/play_ui.h"
#include "table/table_layout.h"

namespace {

using json = nlohmann::json;

// Anything but an array gives an empty list, which callers can treat as no cards.
std::vector<std::string> namesOf(const json& arr) {
    std::vector<std::string> out;
    if (arr.is_array())
        for (const auto& n : arr) out.push_back(fieldText(n));
    return out;
}

// The server may name a card in its wire form or by the record's own name, so either counts. A
// null record matches nothing.
bool sameName(const CardRef& card, const std::string& name) {
    return card && (transport::wireName(*card) == name || card->card_name == name);
}

// A view that stands for a card the seat shows face down ("hidden" or a name the deck did not
// know): it takes the record the server names.
bool faceDown(const CardCell& cell) { return !cell._card || cell._card->setNumber == 0; }

}  // namespace

// One above the highest number in use, not the number of spreads: with 0 and 3 on the table the
// next is 4, while a count would give 2 and later run into 3. An empty table starts at 0.
int PlayUI::nextSpreadNumber() const {
    int next = 0;
    for (auto& r : _spreadLists)
        if (auto s = r.lock()) next = std::max(next, s->_seatIndex + 1);
    return next;
}

// A place counts as taken when a spread lies within 1 unit of it on both axes, which allows for
// float rounding.
engine::Vec3 PlayUI::freeSpreadPlace() {
    auto taken = [this](engine::Vec3 p) {
        for (auto& r : _spreadLists)
            if (auto s = r.lock(); s && std::abs(s->position().x - p.x) < 1 && std::abs(s->position().y - p.y) < 1)
                return true;
        return false;
    };
    for (auto& r : spreadRef)
        if (auto place = r.lock(); place && !taken(place->position())) return place->position();
    // Every place is taken: the new spread goes over an earlier one, a little lower.
    const size_t n = _spreadLists.size();
    // The earlier places are reused in turn: with 6 places and 8 spreads down, 8 % 6 = 2 picks the
    // third place. With no places at all the spread goes near the origin.
    auto base = spreadRef.empty() ? engine::Ref<engine::Node>() : spreadRef[n % spreadRef.size()];
    engine::Vec3 p = base.lock() ? base.lock()->position() : engine::Vec3{};
    p.y -= 20;
    return p;
}

// Tries the deck first, so the card is also removed from it, then the permanent list for a card
// that has already left. The blank record at the end means callers never get null.
CardRef PlayUI::recordFor(const std::string& name) {
    if (GS::Inst && cards::findCardByName(GS::Inst->assets.totalCards, name))
        return cards::takeCardByName(GS::Inst->assets.totalCards, name);
    if (auto permanent = getCard(name)) return permanent;
    engine::Log::warning("table: the deck knows no card ", name, "; it shows as a blank card");
    return std::make_shared<CARD>(0, 0);
}

std::shared_ptr<PairRend> PlayUI::makeSpread(int number) {
    auto area = _grpRef.size() > 1 ? _grpRef[1].lock() : nullptr;
    engine::Node* parent = area ? static_cast<engine::Node*>(area.get()) : this;
    auto spread = pairRend ? pairRend(*parent) : PairRend::Create(*parent);
    spread->_seatIndex = number;
    // The place is chosen before the spread joins _spreadLists; otherwise the search would count
    // the new spread itself among the occupied places.
    spread->setPosition(freeSpreadPlace());
    spread->onHit = [self = ref<PlayUI>()](PairRend& p) {
        if (auto play = self.lock()) play->UserHitCard(p);
    };
    _spreadLists.push_back(spread);
    return spread;
}

std::shared_ptr<PairRend> PlayUI::spreadWithNumber(int number) const {
    for (auto& r : _spreadLists)
        if (auto s = r.lock(); s && s->_seatIndex == number) return s;
    return nullptr;
}

// Finds the view that stands for a card the server reports and never returns null. For the local
// player it also leaves the group or the hand list, so a later layout no longer handles it. When
// nothing fits, a new view is made at the seat, so the table still follows the server.
std::shared_ptr<CardCell> PlayUI::takeReportedCard(HUDPlayer& seat, const std::string& name) {
    if (seat.isLocalUser()) {
        for (auto it = hand->_tmpGrpList.begin(); it != hand->_tmpGrpList.end(); ++it)
            if (auto c = it->lock(); c && sameName(c->_card, name)) {
                hand->_tmpGrpList.erase(it);
                return c;
            }
        // Not in the group: the server and this table disagree; the card leaves the hand.
        for (auto it = hand->UserCards.begin(); it != hand->UserCards.end(); ++it)
            if (auto c = it->lock(); c && sameName(c->_card, name)) {
                engine::Log::warning("table: ", name, " was reported from the hand, not from the group");
                hand->UserCards.erase(it);
                return c;
            }
    } else {
        const auto cards = seat.playerCardList();
        // Views already waiting to be destroyed are passed over, since they belong to an earlier
        // move. The name is looked for among all the cards before a face-down one is used up.
        for (const auto& c : cards)
            if (!c->isPendingDestroy() && sameName(c->_card, name)) return c;
        for (const auto& c : cards)
            if (!c->isPendingDestroy() && faceDown(*c)) {
                // Once it holds a known record the view no longer counts as face down, so the next
                // name of the same spread picks a different one.
                c->setCard(recordFor(name));
                return c;
            }
    }
    engine::Log::warning("table: seat ", seat._player.si, " shows no ", name, "; the card comes from the seat");
    auto parent = seat.tmpCardParent.lock();
    auto cell = makeCard(parent ? *parent : *this, recordFor(name));
    cell->setPosition(seat.position());
    return cell;
}

// Turns a hand card into a plain picture for its flight: face up, deaf to touches, without shadow,
// and with its tint back to white.
void PlayUI::RestrictCardCell(CardCell& _cell) {
    _cell.ShowFace();
    _cell.scriptEnabled = false;
    _cell.setButtonEnabled(false);
    _cell.setShadow(false);
    _cell.setCardColor(engine::Color::white());
}

void PlayUI::SPREAD_CARD(HUDPlayer& _player, const json& _SpreadArr, int number) {
    ClearhitIndicator();
    SpreadONTable(_player, namesOf(_SpreadArr), number);
}

void PlayUI::SpreadONTable(HUDPlayer& _player, const std::vector<std::string>& _Meldlist, int number) {
    std::vector<std::shared_ptr<CardCell>> views;
    // The views are claimed here, before the routine's first wait, so the cards have left the
    // local player's lists by the time anything else runs.
    for (const auto& name : _Meldlist) views.push_back(takeReportedCard(_player, name));
    // A negative number means the caller has none from the server, and the next free one is used.
    startRoutine(SpreadCardTable(_player.ref<HUDPlayer>(), views, true, number < 0 ? nextSpreadNumber() : number));
}

engine::Routine PlayUI::SpreadCardTable(engine::Ref<HUDPlayer> seatRef, std::vector<std::shared_ptr<CardCell>> _list,
                                        bool isAnimate, int number) {
    // The spread is made before the pause, so its number and place are already occupied if another
    // spread arrives meanwhile.
    auto spread = makeSpread(number);
    CardList records;
    for (auto& v : _list) records.push_back(v->_card);
    // The jokers of a run take the cards they stand for, so the spread reads as it counts.
    CardList judged = records;
    // classify gets a copy of the list, but the records in it are shared. What it sets on a joker
    // therefore reaches the views and the faces, while any reordering stays in the copy.
    _roboMove.classify(judged);
    if (isAnimate) co_await engine::WaitRealSeconds{0.1f};
    auto temp = TempCardParent.lock();
    for (auto& view : _list) {
        // The table may have been cleared during the pause. The small face is added at once, while
        // the full-sized card is still on its way.
        if (!spread->isDestroyed()) spread->SPread(view->_card, false);
        RestrictCardCell(*view);
        if (temp) view->setParent(temp, true);
        // A tween left over from the hand's layout would pull the card away from its new path.
        view->cancelTweens();
        if (isAnimate) {
            engine::Tween::rotate(view, {0, 0, 0}, 0.4f);
            engine::Tween::move(view, spread->position(), 0.4f)->setTrans(engine::Trans::Linear);
            engine::Tween::scale(view, 0, 0.4f)->setTrans(engine::Trans::Linear);
            // The view lives for 0.8 s, twice the length of its 0.4 s flight, so it has shrunk to
            // nothing before it goes.
            view->invoke("Destroy", 0.8f, [v = view.get()] { v->destroy(); });
        } else {
            view->setPosition(spread->position());
            view->setLocalEulerAngles({0, 0, 0});
            view->setLocalScale(0.55f);
            view->destroy();
        }
    }
    if (auto seat = seatRef.lock()) {
        if (seat->isLocalUser()) {
            hand->RePosCards(0.3f, false);
            hand->_tmpGrpList.clear();
            hand->countPoints = 0;
            // Called after the group and its points are cleared, so that a listener reads the
            // finished state.
            if (onSpreadModeChanged) onSpreadModeChanged();
        } else {
            seat->ResetUserCards();
        }
    }
}

void PlayUI::REINIT_SPREAD_CARD(const json& _SpreadArr) {
    for (auto& r : _spreadLists)
        if (auto s = r.lock()) s->destroyImmediate();
    // Emptied before the rebuild, so that the new spreads get the first places again.
    _spreadLists.clear();
    if (!_SpreadArr.is_array()) return;
    for (size_t k = 0; k < _SpreadArr.size(); ++k) {
        const auto names = namesOf(_SpreadArr[k]);
        // An empty entry is a number no spread holds now (released).
        if (names.empty()) continue;
        // The position in the array is the spread's number, and hits refer to it. Three entries
        // with an empty second one give spreads 0 and 2, not 0 and 1.
        auto spread = makeSpread(static_cast<int>(k));
        CardList records;
        for (const auto& n : names) records.push_back(recordFor(n));
        CardList judged = records;
        _roboMove.classify(judged);
        for (auto& c : records) spread->SPread(c, false);
    }
    // Rebuilding may have taken records from the deck, which changes the estimate behind the
    // label.
    ShowDeckCount();
}

// Lays spreads from new views instead of claiming cards the seat shows. Without animation
// SpreadCardTable has no wait in it, so the views are placed and destroyed in one go.
void PlayUI::TableCard(HUDPlayer& _player, const json& hit) {
    if (!hit.is_array()) return;
    for (const auto& entry : hit) {
        const auto names = namesOf(entry);
        if (names.empty()) continue;
        std::vector<std::shared_ptr<CardCell>> views;
        auto parent = _player.tmpCardParent.lock();
        for (const auto& n : names) {
            auto cell = makeCard(parent ? *parent : *this, recordFor(n));
            cell->setPosition(_player.position());
            views.push_back(cell);
        }
        startRoutine(SpreadCardTable(_player.ref<HUDPlayer>(), views, false, nextSpreadNumber()));
    }
}

engine::Routine PlayUI::HitONTable(engine::Ref<HUDPlayer> seatRef, int _GrpPlayerIndex, std::string HitCardName,
                                   std::vector<std::string> hitcards) {
    ClearhitIndicator();
    auto seat = seatRef.lock();
    if (!seat) co_return;
    // The server took the card: it leaves the hand (or the group's slots) now and only flies to
    // its spread after the pause, so a discard or a re-lay of the hand meanwhile cannot bring it back.
    auto view = takeReportedCard(*seat, HitCardName);
    if (seat->isLocalUser())
        if (auto temp = TempCardParent.lock()) view->setParent(temp, true);
    // The strong reference is dropped for the pause, so this routine does not keep a leaving seat
    // alive; it is locked again afterwards.
    seat.reset();
    // Comparing this copy with clears_ after the wait tells whether the table was cleared in
    // between, even if new spreads already use the same numbers.
    const int clears = clears_;
    co_await engine::WaitRealSeconds{0.4f};
    seat = seatRef.lock();
    // A cleared table holds the spread no more (a new round may be dealt): the card goes too.
    if (!seat || clears_ != clears) {
        view->destroy();
        co_return;
    }
    startRoutine(HitCardTable(seatRef, _GrpPlayerIndex, view, std::move(hitcards)));
    if (seat->isLocalUser()) hand->RePosCards(0.3f, false);
}

engine::Routine PlayUI::HitCardTable(engine::Ref<HUDPlayer> seatRef, int _GrpPlayerIndex,
                                     std::shared_ptr<CardCell> HitCard, std::vector<std::string> hitcards) {
    auto target = spreadWithNumber(_GrpPlayerIndex);
    if (!target) {
        // The server names a spread this table does not show: it is laid from the server's list.
        engine::Log::warning("table: a hit onto spread ", _GrpPlayerIndex, ", which is not on the table");
        target = makeSpread(_GrpPlayerIndex);
        // The hit card is left out here because it is added below, at its proper end, like any
        // other hit.
        for (const auto& n : hitcards)
            if (!sameName(HitCard->_card, n)) target->SPread(recordFor(n), false);
    }
    // The server's list after the hit says at which end the card went; without it the rules say.
    bool first = false;
    // The list is used only when it is longer than the spread shown. With 5-6-7 on the table and
    // 4-5-6-7 from the server, 4 > 3 and the front is the hit card, so it goes first.
    if (!hitcards.empty() && hitcards.size() > target->_list.size()) first = sameName(HitCard->_card, hitcards.front());
    else if (HitCard->_card) {
        // A trio has no order, so its new card goes last. Only for other groups do the rules
        // decide whether the card belongs in front.
        CardList judged = target->_list;
        first = _roboMove.classify(judged) != GroupType::Trio &&
                _roboMove.isAddFirstImpureSequenceForHit(target->_list, *HitCard->_card);
    }
    target->SPread(HitCard->_card, first);
    co_await engine::WaitRealSeconds{0.1f};
    HitCard->UpdateSize(true, HitCard->cardSize);
    RestrictCardCell(*HitCard);
    if (auto temp = TempCardParent.lock()) HitCard->setParent(temp, true);
    HitCard->cancelTweens();
    engine::Tween::rotate(HitCard, {0, 0, 0}, 0.4f);
    engine::Tween::move(HitCard, target->position(), 0.4f)->setTrans(engine::Trans::Linear);
    engine::Tween::scale(HitCard, 0.3f, 0.4f)->setTrans(engine::Trans::Linear)->onComplete([self = ref<PlayUI>()] {
        if (auto play = self.lock()) play->ResetGroup();
    });
    HitCard->invoke("Destroy", 0.4f, [v = HitCard.get()] { v->destroy(); });
    if (auto seat = seatRef.lock(); seat && seat->isLocalUser()) {
        hand->_tmpGrpList.clear();
        hand->countPoints = 0;
        ClearhitIndicator();
        if (onSpreadModeChanged) onSpreadModeChanged();
    } else if (seat) {
        seat->ResetUserCards();
    }
}

void PlayUI::ResetGroup() {
    // Only the local player's own hit may leave the group empty; a group still on its slots
    // (picked after the hit went out) stays.
    std::erase_if(hand->_tmpGrpList, [](const engine::Ref<CardCell>& r) { return !r.lock(); });
}

// Takes released spreads off the table and sends their cards back to the seat, one per frame. Each
// spread is found by its cards, since the message is read without numbers. The clear count is
// compared after each frame, because a new round may begin while the cards are still being made.
engine::Routine PlayUI::CancelMoreLayoff(engine::Ref<HUDPlayer> seatRef, json _SpreadArr) {
    auto seat = seatRef.lock();
    if (!seat) co_return;
    const int clears = clears_;
    const bool local = seat->isLocalUser();
    if (local) manna_points = 0;
    if (auto p = layoffPopup.lock()) p->setActive(false);
    std::vector<std::vector<std::string>> released;
    if (_SpreadArr.is_array())
        for (const auto& m : _SpreadArr) released.push_back(namesOf(m));
    for (const auto& M : released) {
        std::shared_ptr<PairRend> match;
        for (auto& r : _spreadLists) {
            auto s = r.lock();
            if (!s || s->_list.size() != M.size()) continue;
            // The order of the names does not matter, but the size has to agree: three released
            // names do not match a spread of four, even if it holds all three.
            const bool all = std::all_of(M.begin(), M.end(), [&](const std::string& n) {
                return std::any_of(s->_list.begin(), s->_list.end(), [&](const CardRef& c) { return sameName(c, n); });
            });
            if (all) {
                match = s;
                break;
            }
        }
        if (!match) {
            engine::Log::info("table: a released spread that lies nowhere on the table is skipped");
            continue;
        }
        auto parent = seat->tmpCardParent.lock();
        if (!parent) co_return;
        int j = static_cast<int>(parent->childCount()) - 1;
        for (const auto& name : M) {
            if (local) hand->setFifteenthSlot(hand->UserCards.size() + M.size() == 15);
            // Taken from the permanent list, not from the deck: these cards were dealt long ago,
            // and the deck must not shrink for them.
            CardRef record = getCard(name);
            if (!record) record = std::make_shared<CARD>(0, 0);
            // In a run the joker had taken on the card it stood for; back in the hand it has to
            // count as a plain joker again.
            if (record->isJoker()) record->setJokerDefaultDetail();
            auto cell = makeCard(*parent, record);
            cell->scriptEnabled = local;
            cell->setPosition(match->position());
            cell->setLocalScale(0.2f);
            if (local) {
                cell->ShowFace();
                // The clamp keeps the index inside the 15 slots; an empty container would give -1.
                // The target is only provisional, as RePosCards lays out the whole hand at the
                // end.
                const size_t slot = static_cast<size_t>(std::clamp(j, 0, 14));
                if (auto marker = hand->userCardRef[slot].lock()) engine::Tween::move(cell, marker->position(), 0.25f);
                engine::Tween::scale(cell, 1, 0.25f);
                ++j;
                hand->UserCards.push_back(cell);
                cell->UpdateSize(true, cell->cardSize);
            } else {
                cell->ShowBack();
                cell->CardDistributeAnimate(seat->getSiblingTargetPosition(*cell), 0.25f, false);
            }
            co_await engine::NextFrame{};
            // Cleared meanwhile: the released cards belong to a round that is over.
            if (!seatRef.lock() || clears_ != clears) co_return;
        }
        // The spread goes only after its last card has been made, because each card starts from
        // its position.
        std::erase_if(_spreadLists, [&](const engine::Ref<PairRend>& r) { return r.lock() == match; });
        match->destroy();
    }
    if (local) {
        hand->RePosCards(0.2f, false);
        leaveSpreadMode();
    } else {
        seat->ResetUserCards();
    }
}

void PlayUI::RoundResult(const json& _data) {
    // Stores the clear count at the moment of the result, so a clear that follows can be told from
    // one before it.
    clearsAtResult_ = clears_;
    for (auto& r : Players_)
        if (auto s = r.lock()) s->isTurn = false;
    DisableTurnEnable();
    if (RoundScreen::Inst) RoundScreen::Inst->show(_data);
}

bool PlayUI::nextGameMissesPlayers() const {
    // The game is over when the final winner is declared or fewer than two seats are filled. With
    // room for 4 and 3 seated, the answer is true after the final win and false between rounds.
    // Without the global state the limit is 0, so the answer is false.
    const bool over = (WinnerUI::Inst && WinnerUI::Inst->_isWinDecaler) || seatCount() < 2;
    return over && seatCount() < (GS::Inst ? GS::Inst->table.maxPlayer : 0);
}

void PlayUI::WinDeclare() {
    ClearResetTable(true);
    const bool final = WinnerUI::Inst && WinnerUI::Inst->_isWinDecaler;
    if (nextGameMissesPlayers()) showMissingPlayers();
    for (auto& r : Players_)
        if (auto s = r.lock()) {
            s->isTurn = false;
            if (final) s->ShowGift("");
        }
    DisableTurnEnable();
    // The screen opens last, when the table has been cleared and the turn marks are off.
    if (WinnerUI::Inst) WinnerUI::Inst->OpenScreen();
}
