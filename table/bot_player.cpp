/*
 * Plays the local seat from a routine that wakes at a fixed pace and takes at most one table
 * action per wake. Replies from the dispatcher come in separately: they count rounds and games,
 * mark refusals and print result lines, and the next wake reads the flags they leave. A turn
 * therefore spreads over several wakes: draw, enter spread mode, pick cards one by one, confirm,
 * wait for the table to settle, plan again, and finally discard. Weak references to cells and
 * spreads carry a move from one wake to the next, so each is locked and checked again before use.
 */
#include "table/bot_player.h"

#include <algorithm>
#include <sstream>

#include "economy/gift_cell.h"
#include "economy/gift_store.h"
#include "engine/log.h"
#include "engine/time.h"
#include "net/dispatcher.h"
#include "protocol/event_codes.h"
#include "results/round_screen.h"
#include "results/winner_ui.h"
#include "rules/bot_strategy.h"
#include "state/gs.h"
#include "table/play_preloader.h"
#include "table/play_ui.h"

namespace {

using json = nlohmann::json;
namespace en = transport::en;

// Fills `cells` and the returned records in step, so that an index the strategy returns for a
// record also finds its view. Views that are gone, hold no card or are about to be destroyed are
// left out of both lists.
CardList recordsOf(const std::vector<engine::Ref<CardCell>>& views, std::vector<std::shared_ptr<CardCell>>& cells) {
    CardList records;
    cells.clear();
    for (auto& r : views)
        if (auto c = r.lock(); c && c->_card && !c->isPendingDestroy()) {
            cells.push_back(c);
            records.push_back(c->_card);
        }
    return records;
}

// An entry with an empty "un" and "si" 2 is called "seat 2".
std::string nameOf(const json& entry) {
    std::string name = STRING_ParseAndGetValue(entry, "un", "");
    return name.empty() ? "seat " + std::to_string(INT_ParseAndGetValue(entry, "si", -1)) : name;
}

}  // namespace

// A result without a usable "pi" array still gives a line, with winner "none" and deadwood "-".
// For example, round 3 won by seat 2, with 12 points left in the local hand and 5000 chips, reads
// "round 3: winner seat 2, deadwood 12, chips 5000".
std::string BotPlayer::roundLine(int round, const json& result, const std::string& myId, long long chips) {
    std::string winner = "none";
    std::string mine = "-";
    if (result.is_object() && result.contains("pi") && result["pi"].is_array())
        for (const auto& entry : result["pi"]) {
            if (!entry.is_object()) continue;
            if (entry.value("roundWinner", false) == true) winner = nameOf(entry);
            if (STRING_ParseAndGetValue(entry, "_id", "") == myId)
                if (auto d = RoundScreen::serverDeadwood(entry)) mine = std::to_string(*d);
        }
    std::ostringstream out;
    out << "round " << round << ": winner " << winner << ", deadwood " << mine << ", chips " << chips;
    return out.str();
}

// Name and pot come from the same entry, the one whose "w" is true; without one the line says
// "none" and pot 0.
std::string BotPlayer::gameLine(int game, const json& result, long long chips) {
    std::string winner = "none";
    long long pot = 0;
    if (result.is_object() && result.contains("pi") && result["pi"].is_array())
        for (const auto& entry : result["pi"])
            if (entry.is_object() && entry.value("w", false) == true) {
                winner = nameOf(entry);
                pot = LONG_ParseAndGetValue(entry, "winningChips", 0);
            }
    std::ostringstream out;
    out << "game " << game << ": winner " << winner << ", chips " << chips << ", pot " << pot;
    return out.str();
}

// Subscribes before the routine starts. All replies are asked for because observe also acts on the
// refused ones.
void BotPlayer::onStart() {
    if (auto* dispatcher = Dispatcher::Inst)
        for (const char* code :
             {en::SPRD, en::HIT, en::TCD, en::RTS, en::SDC, en::GT, en::LT, en::UC, en::roundResult, en::WD})
            dispatcher->subscribe(
                code, *this, [this](const Reply& r) { observe(r); }, Dispatcher::Replies::All);
    startRoutine(run());
}

void BotPlayer::print(const std::string& line) const {
    engine::Log::info("bot: ", line);
    if (options_.print) options_.print(line);
}

void BotPlayer::observe(const Reply& reply) {
    if (!GS::Inst) return;
    const std::string& code = reply.en;
    const json& data = reply.data;
    const long long chips = GS::Inst->player.myProfile.userchips;
    if (reply.refused()) {
        // A refused spread, hit or discard: no second try of the same plan this turn.
        if (code == en::SPRD || code == en::HIT || code == en::TCD) refusedThisTurn_ = true;
        return;
    }
    // This check stands before the "WD" branch below, so a "WD" only opens the game's line and a
    // later event closes it. Clearing the flag keeps the line from being printed twice, as step
    // and answerWinnerSheet can print it too.
    if (gameLinePending_ &&
        (code == en::RTS || code == en::SDC || code == en::GT || code == en::LT || code == en::UC)) {
        // The winner's pot reaches the wallet in the "UC" after "WD".
        gameLinePending_ = false;
        print(gameLine(games_, lastWinner_, GS::Inst->player.myProfile.userchips));
    }
    if (code == en::roundResult) {
        print(roundLine(++rounds_, data, GS::Inst->player.myProfile._id, chips));
    } else if (code == en::WD) {
        // answerWinnerSheet compares this count with options_.games to decide whether to leave.
        ++games_;
        lastWinner_ = data;
        gameLinePending_ = true;
    }
}

// The wait comes first, so even the first action is delayed by thinkSeconds, and the loop ends
// right after the step that sets finished_.
engine::Routine BotPlayer::run() {
    while (!finished_) {
        co_await engine::WaitSeconds{options_.thinkSeconds};
        step();
    }
}

// The checks run from the most general to the turn itself, and the first that applies uses up the
// step. Leaving is tested before the Play state, because its end is seen in the Dashboard state.
void BotPlayer::step() {
    GS* gs = GS::Inst;
    PlayUI* play = PlayUI::Inst;
    if (!gs || !play) return;
    if (leaving_) {
        if (gs->player.currentState == UIState::Dashboard) {
            if (gameLinePending_) {
                gameLinePending_ = false;
                print(gameLine(games_, lastWinner_, gs->player.myProfile.userchips));
            }
            finished_ = true;
        }
        return;
    }
    if (gs->player.currentState != UIState::Play) return;
    // A request is out: its answer comes first.
    if (playPreloader::Inst && playPreloader::Inst->isShowing()) return;
    // Both come before the turn check, since a gift store or winner sheet may need an answer while
    // it is not this seat's turn.
    if (chooseGift() || answerWinnerSheet()) return;
    if (play->isCheckPopup) {
        if (auto popup = play->PlayerSelectionsPopup.lock(); popup && popup->activeSelf()) {
            play->OnPlaySelection("play");
            return;
        }
    }
    if (!play->hand->userTurn || play->hand->isDealing) {
        // Only the end of the turn forgets it; a deal that runs while userTurn is set leaves the
        // turn's state alone.
        if (!play->hand->userTurn) {
            turnSeen_ = false;
            action_ = Action::None;
        }
        return;
    }
    // Runs once per turn, at its first playable step, so a refusal or a taken card from the last
    // turn does not limit this one.
    if (!turnSeen_) {
        turnSeen_ = true;
        refusedThisTurn_ = false;
        waitedForGroup_ = 0;
        takenCard_.reset();
    }
    playTurn(*play);
}

// Each store is considered once. It is remembered before the choice, and true is returned even
// when no gift is chosen; the next step then finds the same store and lets play go on. `prices`
// follows the order of `cells`, so the chosen index fits both.
bool BotPlayer::chooseGift() {
    auto store = GiftStore::openStore();
    if (!store || !store->timed() || !store->_isEnable) return false;
    if (giftStoreAsked_.lock() == store) return false;
    const long long chips = GS::Inst ? GS::Inst->player.myProfile.userchips : 0;
    const auto& cells = store->cells();
    std::vector<std::int64_t> prices;
    for (auto& cell : cells) prices.push_back(cell->_detail.price);
    giftStoreAsked_ = store;
    if (auto choice = rules::bot::giftChoice(prices, chips)) {
        engine::Log::info("bot: chooses the gift ", cells[*choice]->_detail.name);
        cells[*choice]->OnBuy();
    }
    return true;
}

bool BotPlayer::answerWinnerSheet() {
    auto* sheet = WinnerUI::Inst;
    if (!sheet || !sheet->isShown() || !sheet->_isWinDecaler) return false;
    auto exit = sheet->btnExit.lock();
    if (!exit || !exit->activeInHierarchy()) {
        // If the buttons vanish before the time is up, their next appearance starts a full wait
        // again.
        sheetSince_.reset();
        return false;
    }
    const bool done = options_.games > 0 && games_ >= options_.games;
    // Playing on, the sheet stays up a moment, so a person watching can read it; the last game's
    // sheet is left at once (the table's next game would not wait).
    if (!sheetSince_) sheetSince_ = engine::Time::time();
    // Buttons first seen at time 10 are answered by the first step at 13 or later.
    if (!done && engine::Time::time() - *sheetSince_ < kSheetSeconds) return true;
    sheetSince_.reset();
    // The line is printed before the click, in case no event has closed it yet.
    if (gameLinePending_ && GS::Inst) {
        gameLinePending_ = false;
        print(gameLine(games_, lastWinner_, GS::Inst->player.myProfile.userchips));
    }
    if (done) {
        // From here on, step does nothing but wait for the dashboard.
        leaving_ = true;
        sheet->OnPlayingOptionClick("exit");
    } else {
        sheet->OnPlayingOptionClick("new");
    }
    return true;
}

// Takes one action and returns; later steps continue from the table's new state. The draw comes
// first, then a move open in spread mode, then the waits for an earlier move to show, and only
// then a new plan.
void BotPlayer::playTurn(PlayUI& play) {
    const int threshold = GS::Inst ? GS::Inst->table.layoffValue : 51;
    std::vector<std::shared_ptr<CardCell>> cells;
    CardList hand = recordsOf(play.hand->UserCards, cells);
    if (!play.hand->cardTaken) {
        std::shared_ptr<CardCell> top;
        if (!play.openDeckCard.empty()) top = play.openDeckCard.back().lock();
        if (top && top->_card && rules::bot::drawsOpenCard(hand, top->_card, threshold)) {
            engine::Log::info("bot: takes ", top->_card->card_name, " from the open pile");
            // Remembered so that the discard can avoid it. A card drawn from the deck is not
            // recorded, and takenCard_ then stays empty from the start of the turn.
            takenCard_ = top->_card;
            top->OnCardButtonClick();
        } else {
            engine::Log::info("bot: draws from the deck");
            play.OnGamesOptions("deck");
        }
        return;
    }
    if (play.hand->isSpreadCard) return continueSpreadMode(play);
    // The counter rises only while the hit card is missing from its spread and nothing was
    // refused. With kHitWaits at 10, nine steps wait and the tenth plans anyway.
    if (auto target = hitTarget_.lock();
        target && hitCard_ && !refusedThisTurn_ &&
        std::find(target->_list.begin(), target->_list.end(), hitCard_) == target->_list.end() &&
        ++waitedForHit_ < kHitWaits)
        return;
    hitTarget_ = nullptr;
    hitCard_.reset();
    waitedForHit_ = 0;
    // Cards on the group's slots out of spread mode: an accepted move still flying onto the
    // table, or a refused one (its cards go back with the discard).
    if (!play.hand->_tmpGrpList.empty() && !refusedThisTurn_ && ++waitedForGroup_ < kGroupWaits) return;
    waitedForGroup_ = 0;
    // Cards still on the slots after three waiting steps count as a refusal, which the strategy
    // receives as the last field of `turn`.
    if (!play.hand->_tmpGrpList.empty()) refusedThisTurn_ = true;
    if (hand.empty()) return;
    // The empty spread list and the missing taken index are filled in below. With a threshold of
    // 51, 30 points laid give false for the fifth field and 51 give true.
    rules::bot::Turn turn{
        hand, {}, threshold, play.manna_points, play.manna_points >= threshold, std::nullopt, !refusedThisTurn_};
    // Kept in step with turn.spreads, so that move.spread indexes both.
    std::vector<std::shared_ptr<PairRend>> spreads;
    for (auto& r : play._spreadLists)
        if (auto s = r.lock(); s && !s->isPendingDestroy()) {
            spreads.push_back(s);
            turn.spreads.push_back(s->_list);
        }
    if (auto it = std::find(hand.begin(), hand.end(), takenCard_); takenCard_ && it != hand.end())
        turn.taken = static_cast<size_t>(it - hand.begin());
    const rules::bot::Move move = rules::bot::nextMove(turn);
    switch (move.kind) {
        // Only notes the cards and opens spread mode; continueSpreadMode picks and confirms in the
        // steps that follow.
        case rules::bot::Move::Kind::Lay: {
            action_ = Action::Lay;
            toPick_.clear();
            std::string names;
            for (size_t i : move.cards) {
                toPick_.push_back(cells[i]);
                names += " " + hand[i]->card_name;
            }
            engine::Log::info("bot: lays", names);
            play.OnGamesOptions("spread");
            return;
        }
        case rules::bot::Move::Kind::Hit: {
            const size_t card = move.cards.front();
            action_ = Action::Hit;
            toPick_ = {cells[card]};
            // Target and card outlive the confirming click, because the wait above compares them
            // to see the hit arrive.
            hitTarget_ = spreads[move.spread];
            hitCard_ = hand[card];
            engine::Log::info("bot: hits ", hand[card]->card_name, " onto spread ", spreads[move.spread]->_seatIndex);
            play.OnGamesOptions("spread");
            return;
        }
        case rules::bot::Move::Kind::Discard:
            // The drop on the open pile.
            engine::Log::info("bot: discards ", hand[move.cards.front()]->card_name);
            cells[move.cards.front()]->ThrowCard();
            return;
    }
}

// Picks one card per step, so laying three cards takes three steps and a fourth to finish. The
// loop goes round again only to skip cells that no longer exist.
void BotPlayer::continueSpreadMode(PlayUI& play) {
    // The next card of the move, picked as a tap in spread mode picks it.
    while (!toPick_.empty()) {
        auto cell = toPick_.front().lock();
        toPick_.erase(toPick_.begin());
        if (!cell) continue;
        if (play.hand->spreadPick) play.hand->spreadPick(*cell);
        return;
    }
    if (action_ == Action::Lay) {
        auto finish = play.btnFinish.lock();
        // The finish button being pressable is the sign that the table accepts the picks.
        if (finish && finish->interactable()) {
            action_ = Action::None;
            play.OnGamesOptions("finish");
            return;
        }
    } else if (action_ == Action::Hit) {
        auto target = hitTarget_.lock();
        if (target && target->_isEnable) {
            action_ = Action::None;
            target->onHitOptionClick();
            return;
        }
    }
    // The move did not come together as planned: the picks go back and the turn ends.
    engine::Log::info("bot: the planned move is not on offer; it discards instead");
    // A step that finds spread mode still on after its confirming click also ends here, since
    // action_ is None by then. Clearing hitCard_ stops playTurn from waiting for a hit that was
    // given up.
    action_ = Action::None;
    hitCard_.reset();
    refusedThisTurn_ = true;
    play.OnGamesOptions("cancel");
}
