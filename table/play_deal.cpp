// The stake into the pot, the deal and opening the local hand, and finding the cards' records.
#include <algorithm>

#include "cards/deck.h"
#include "effects/custome_fish.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "table/coin_collect_cell.h"
#include "table/play_ui.h"
#include "table/table_layout.h"

// ---- card lookup

CardRef PlayUI::getCardFromDeck(const std::string& cardName) {
    if (!GS::Inst) return std::make_shared<CARD>(0, 0);
    // A card dealt face down has left the deck, but nobody here knows which record to remove. It
    // is counted in hiddenCards_ instead, and ShowDeckCount subtracts that number.
    if (cardName == kHiddenCard) {
        ++hiddenCards_;
        return std::make_shared<CARD>(0, 0);
    }
    // A name is taken only while its record is still in the deck; a second request for the same
    // single record ends in the blank card below.
    if (cards::findCardByName(GS::Inst->assets.totalCards, cardName))
        return cards::takeCardByName(GS::Inst->assets.totalCards, cardName);
    engine::Log::warning("================CARD NOT FOUND", cardName);
    return std::make_shared<CARD>(0, 0);
}

// Gives the record of a card whose name is learned after it was dealt. With 40 records and 10
// hidden cards the estimate is 30; revealing one leaves 39 and 9, still 30. A card no longer in
// the deck comes from the permanent list, and the hidden count stays as it is.
CardRef PlayUI::revealCard(const std::string& cardName) {
    if (GS::Inst && cards::findCardByName(GS::Inst->assets.totalCards, cardName)) {
        if (hiddenCards_ > 0) --hiddenCards_;  // it left the deck face down and is counted out
        return cards::takeCardByName(GS::Inst->assets.totalCards, cardName);
    }
    if (auto record = getCard(cardName)) return record;
    engine::Log::warning("================CARD NOT FOUND", cardName);
    return std::make_shared<CARD>(0, 0);
}

// An exact name wins even when a nameless card comes earlier in the list, so the loop goes on
// after noting the first placeholder. The record is revealed only when no name matched, because
// revealing can take a card from the deck. Returns null when the seat has neither.
std::shared_ptr<CardCell> PlayUI::ClaimSeatCard(HUDPlayer& seat, const std::string& cardName) {
    std::shared_ptr<CardCell> placeholder;
    for (const auto& c : seat.playerCardList()) {
        if (c->_card && c->_card->card_name == cardName) return c;
        if (!placeholder && (!c->_card || c->_card->card_name.empty())) placeholder = c;
    }
    if (placeholder) placeholder->setCard(revealCard(cardName));
    return placeholder;
}

CardRef PlayUI::getCard(const std::string& cardName) const {
    return GS::Inst ? cards::findCardByName(GS::Inst->assets.totalParmanentCards, cardName) : nullptr;
}

std::shared_ptr<CardCell> PlayUI::makeCard(engine::Node& parent, CardRef card) {
    auto cell = cardPrefeb ? cardPrefeb(parent) : CardCell::Create(parent);
    cell->setCard(std::move(card));
    hand->adopt(*cell);
    cell->onPressed = [self = ref<PlayUI>()](CardCell&) {
        auto play = self.lock();
        // A press draws only on the local player's turn and while no card has been taken.
        if (!play || !play->hand->userTurn || play->hand->cardTaken) return;
        play->TakeCardFromDeck(1);
    };
    return cell;
}

void PlayUI::ShowDeckCount() {
    // The cards this table has seen leave the deck are only an estimate (a card can leave unseen);
    // the server's figure is the truth. While the deal runs the deck is seen to shrink towards it.
    long left = GS::Inst ? static_cast<long>(GS::Inst->assets.totalCards.size()) - hiddenCards_ : 0;
    // A negative server figure means none has come yet, and the estimate stands alone. During a
    // deal the larger number is shown: with an estimate of 60 and a server figure of 52 the label
    // runs down from 60 and stops at 52.
    if (serverDeckCount_ >= 0) left = hand->isDealing ? std::max<long>(left, serverDeckCount_) : serverDeckCount_;
    if (auto t = totaldeckTxt.lock()) t->setText(std::to_string(std::max(0L, left)));
}

void PlayUI::setDeckCount(const nlohmann::json& data) {
    const auto count = data.is_object() ? data.find("deckCount") : data.end();
    if (count == data.end()) return;
    // The range is checked on the 64-bit value before it is narrowed to int, and a negative count
    // could not be told from "not known yet". A rejected figure leaves the last good one in place.
    if (!count->is_number_integer() || count->get<int64_t>() < 0 || count->get<int64_t>() > 1000) {
        engine::Log::warning("table: a \"deckCount\" that is not a count is ignored");
        return;
    }
    serverDeckCount_ = count->get<int>();
    ShowDeckCount();
}

// ---- boots

void PlayUI::CollectBootAmount(const nlohmann::json& obj) {
    if (!GS::Inst) return;
    auto& gs = *GS::Inst;
    gs.PlaySFX(2);
    if (obj.is_array()) {
        for (const auto& entry : obj) {
            int si = -1;
            if (entry.is_number_integer()) si = entry.get<int>();
            auto seat = seatWithIndex(si);
            if (!seat) continue;
            seat->isActive = true;
            seat->setBackgroundAlpha(1);
            seat->_player.userchips -= gs.table.boot_amount;
            seat->ShowPlayerChip();
            CollectChip(*seat);
        }
    }
    // The pot is worked out from seatCount(), not from the entries handled above: a boot of 50
    // with 4 seats shows 200.
    showPot(gs.table.boot_amount * seatCount());
}

void PlayUI::CollectChip(HUDPlayer& _tmp) {
    auto parent = TempCoinParent.lock();
    auto from = _tmp.coinRef.lock();
    auto pot = potAmount.lock();
    if (!parent || !from || !GS::Inst) return;
    auto token = GS::Inst->templates.coincollectPrefeb ? GS::Inst->templates.coincollectPrefeb(*parent)
                                                       : CoinCollectCell::Create(*parent);
    auto cell = std::dynamic_pointer_cast<CoinCollectCell>(token);
    if (!cell) return;
    cell->setPosition(from->position());
    if (auto t = cell->ChipTxt.lock()) t->setText(FormatNumber(GS::Inst->table.boot_amount));
    cell->setLocalScale(1);
    // The token grows as it nears the pot.
    if (pot) {
        auto grow = cell->addChild<CustomeFish>("Grow");
        grow->center = pot;
        grow->_divident = 700;
        grow->_minLimit = 0.75f;
        grow->_maxLimit = 1.15f;
    }
    cell->MoveTransformTarget(1.5f, pot ? pot->position() : engine::Vec3{});
}

// ---- the deal

void PlayUI::DealingCard(const nlohmann::json& obj) {
    // Set before the routine starts, so touches are held off and the deck label follows the
    // estimate from the first card on.
    hand->isDealing = true;
    if (obj.is_array())
        for (const auto& entry : obj)
            if (auto seat = seatWithIndex(INT_ParseAndGetValue(entry, "si", -1))) seat->FindAllCardAndClear();
    // A message that is no array still runs the routine with an empty list, since the routine's
    // end is what opens the hand, enables the back button and clears isDealing.
    DistributeCardCorotine = startRoutine(DistributeCard(obj.is_array() ? obj : nlohmann::json::array()));
}

// The message is taken by value because the routine outlives the call that started it; a reference
// could dangle after the first wait.
engine::Routine PlayUI::DistributeCard(nlohmann::json obj) {
    // dealOwed_ holds the local player's cards that have not landed yet. A name struck from it
    // during the deal is skipped when its turn comes.
    dealOwed_.clear();
    for (const auto& entry : obj)
        if (auto seat = seatWithIndex(INT_ParseAndGetValue(entry, "si", -1)); seat && seat->isLocalUser())
            if (auto cards = entry.find("cards"); cards != entry.end() && cards->is_array())
                for (const auto& name : *cards) dealOwed_.push_back(fieldText(name));
    // Paced on the clock, not on the frames: a card every 0.12 s whatever the frame rate.
    double next = engine::Time::realtimeSinceStartup();
    // The outer loop is the card position and the inner one the seats, so every seat gets its
    // first card before any gets a second. A seat with fewer cards drops out of the later rounds
    // at no cost in time.
    for (size_t j = 0; j < 15; ++j) {
        for (const auto& entry : obj) {
            auto seat = seatWithIndex(INT_ParseAndGetValue(entry, "si", -1));
            auto cards = entry.is_object() ? entry.find("cards") : entry.end();
            if (!seat || cards == entry.end() || !cards->is_array() || cards->size() <= j) continue;
            auto parent = seat->tmpCardParent.lock();
            auto deck = deckCardRef[0].lock();
            if (!parent || !deck) continue;
            const bool local = seat->isLocalUser();
            const std::string name = fieldText((*cards)[j]);
            if (local) {
                // Gone before it came: the server discarded it already (takeDiscardedCard).
                const auto owed = std::find(dealOwed_.begin(), dealOwed_.end(), name);
                if (owed == dealOwed_.end()) continue;
                dealOwed_.erase(owed);
                hand->setFifteenthSlot(cards->size() == 15);
            }
            auto cell = makeCard(*parent, getCardFromDeck(name));
            cell->scriptEnabled = local;
            cell->setPosition(deck->position());
            if (local) {
                // Without a slot the card stays where the deck is, but it still joins the hand.
                if (auto slot = hand->userCardRef[j].lock())
                    engine::Tween::move(cell, slot->position(), 0.3f)
                        ->setTrans(engine::Trans::Linear)
                        ->setIgnoreTimeScale();
                hand->UserCards.push_back(cell);
                cell->UpdateSize(true, cell->cardSize);
            } else {
                cell->CardDistributeAnimate(seat->getSiblingTargetPosition(*cell), 0.3f, false);
            }
            ShowDeckCount();
            if (GS::Inst) GS::Inst->PlaySFX(4);
            // The due time moves by a fixed step, so a late frame is made up for. From 10.00 the
            // first two waits end at 10.12 and 10.24; if the first ends at 10.20, the second lasts
            // only 0.04 s.
            next += 0.12;
            co_await engine::WaitRealSeconds{
                static_cast<float>(std::max(0.0, next - engine::Time::realtimeSinceStartup()))};
        }
    }
    dealOwed_.clear();
    // The last card is still flying for 0.3 s, so the hand opens only after this pause.
    co_await engine::WaitRealSeconds{1};
    startRoutine(OpenUserCard());
    if (auto b = backBtn.lock()) b->setInteractable(true);
    hand->isDealing = false;
    // The label is refreshed after isDealing drops, because until then it shows the larger of the
    // two counts.
    ShowDeckCount();
}

// Sorting waits until the cards have been turned over. The seat is asked for again at the end, as
// the player may have left it during the waits.
engine::Routine PlayUI::OpenUserCard() {
    auto seat = localSeat();
    if (!seat) co_return;
    auto see = seat->startRoutine(seat->SeePlayerCard());
    co_await engine::WaitRoutine{see};
    if (auto o = _gameOption.lock()) o->setActive(true);
    co_await engine::WaitSeconds{0.4f};
    hand->InitSort();
    if (auto s = localSeat()) s->updatePlayerDeadwood(true);
}
