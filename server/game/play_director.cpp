/*
 * Drives tables through requests, seat changes, phase timers and bot moves, which share one path:
 * a RoundFlow gathers the outcome in an Effects, and commit() saves it, sends it and then arms the
 * timers. A chat line skips the save. Timers carry a table id and look the table up when they
 * fire, so one closed meanwhile is passed over. A table whose lease proves lost is noted by
 * commit() and closed by dropLost(). After lost writes, restoreUnsaved() puts the saved tables
 * back and resume() restarts their clocks.
 */
#include "server/game/play_director.h"

#include <algorithm>
#include <limits>
#include <set>

#include "protocol/event_codes.h"
#include "server/game/bot_player.h"
#include "server/game/request_fields.h"
#include "server/game/table_snapshot.h"

namespace server::game {

using nlohmann::json;

namespace {

constexpr size_t kMaxChatBytes = 120;

// A missing key, a value that is no list and a list holding anything but texts get the same
// refusal. An empty list passes; whether the names are real cards is left to the caller.
std::vector<std::string> requireNames(const json& data, const char* key) {
    auto it = data.find(key);
    if (it == data.end() || !it->is_array()) throw fieldError(key, "must be a list of cards");
    std::vector<std::string> names;
    for (const json& v : *it) {
        if (!v.is_string()) throw fieldError(key, "must be a list of cards");
        names.push_back(v.get<std::string>());
    }
    return names;
}

int seatOrThrow(const Table& table, const std::string& playerId) {
    std::optional<int> si = table.seatOf(playerId);
    if (!si) throw RequestError("You are not seated at this table.");
    return *si;
}

// What a bot is waiting to do: changes whenever the phase, the actor or its draw changes.
long botKey(const GameState& state) {
    // The parts sit in separate decimal places: phase 3, seat 2 on turn and already drawn gives
    // 30000 + 30 + 1 = 30031. A turn of -1 adds 0 and is kept from indexing the seats.
    return static_cast<long>(state.phase) * 10000 + (state.turn + 1) * 10 +
           (state.turn >= 0 && state.seats[static_cast<size_t>(state.turn)].drawn ? 1 : 0);
}

}  // namespace

PlayRules playRulesFrom(const ServerSettings& settings) {
    PlayRules rules;
    rules.countdownSeconds = settings.configSeconds("RST", 5);
    rules.turnSeconds = settings.configSeconds("STT", 10);
    rules.nextRoundSeconds = settings.configSeconds("NRT", 5);
    rules.choiceSeconds = settings.choiceSeconds;
    rules.dealCardSeconds = settings.dealCardSeconds;
    // The pause exists only when cards are dealt with a delay; a delay of 0 removes both waits.
    rules.dealPauseSeconds = settings.dealCardSeconds > 0 ? 1.0 : 0.0;
    rules.checkPenalty = settings.checkPenalty;
    rules.showOtherHands = settings.showOtherHands;
    return rules;
}

// The rules are worked out once here, while settings_ is kept by reference, so the settings must
// outlive the director. The store shares the players' database, which lets chips and table state
// go into one transaction. A shuffle seed of 0 selects the system's random source, any other value
// the seeded one.
PlayDirector::PlayDirector(const ServerSettings& settings, TableRegistry& tables, Scheduler& scheduler,
                           store::PlayerStore& players, Push push, Log log, LeaseTerms leases)
    : settings_(settings),
      rules_(playRulesFrom(settings)),
      tables_(tables),
      scheduler_(scheduler),
      players_(players),
      store_(players.database(), std::move(leases)),
      push_(std::move(push)),
      log_(std::move(log)),
      random_(settings.shuffleSeed ? cards::seededRandom(settings.shuffleSeed) : cards::systemRandom()) {}

std::vector<std::string> PlayDirector::restoreTables() {
    // A node starting on an SQLite file is the one that plays it: a killed predecessor's leases
    // are its own to take over, without waiting for them to run out.
    if (players_.database().dialect() == store::Dialect::Sqlite) store_.leases().endAll();
    return adoptUnheld();
}

std::vector<std::string> PlayDirector::adoptUnheld() {
    std::vector<std::string> errors;
    std::vector<std::string> humans;
    std::set<std::string> running;
    // Tables already running here are named to the store, since this is also called while the node
    // is playing and not only at its start.
    for (const Table* table : tables_.all()) running.insert(table->id());
    for (std::unique_ptr<Table>& loaded : store_.loadAll(errors, running)) {
        const std::string id = loaded->id();
        // With no human seated there is nobody to play on for, so the saved table is removed
        // instead of being started with bots alone.
        if (loaded->humanCount() == 0) {
            store_.erase(id);
            continue;
        }
        Table* table = tables_.adopt(std::move(loaded));
        if (!table) {
            errors.push_back("table " + id + " clashes with a table already running");
            continue;
        }
        for (const std::string& human : table->humanIds()) humans.push_back(human);
        resume(*table);
    }
    for (const std::string& e : errors) log_({LogLevel::Warning, "not restored: " + e});
    return humans;
}

void PlayDirector::renewLeases() {
    store::Transaction tx(players_.database());
    store_.leases().renewAll();
    tx.commit();
}

void PlayDirector::releaseLeases() {
    store::Database& db = players_.database();
    store::Transaction tx(db);
    store_.leases().releaseAll();
    tx.commit();
    db.commitGroup();  // the last step of all: nothing comes after to end its group
}

// Closing waits until this call because commit() finds the loss while its callers still hold a
// reference to the table. The saved state is left alone: unlike tableClosed(), nothing is erased
// from the store.
void PlayDirector::dropLost() {
    for (const std::string& id : lost_) {
        log_({LogLevel::Warning, "table " + id + " is played by another node now: closed here", "", id});
        stopClocks(id);
        tables_.close(id);
    }
    lost_.clear();
}

void PlayDirector::groupSaved() { store_.groupSaved(); }

// Works in two passes over the tables written by the lost group: the first closes them all, the
// second reads them back. The humans are collected in both, so someone seated only before or only
// after the return is reported too, and the set names each of them once.
std::vector<std::string> PlayDirector::restoreUnsaved() {
    const std::set<std::string> written = store_.takeWritten();
    std::set<std::string> humans;
    // All of them first: a player the group moved between two of them is on neither meanwhile.
    for (const std::string& id : written) {
        if (const Table* table = tables_.byId(id))
            for (const std::string& human : table->humanIds()) humans.insert(human);
        stopClocks(id);
        tables_.close(id);
    }
    for (const std::string& id : written) {
        std::unique_ptr<Table> saved;
        try {
            // The inner try handles only an unreachable database; any other failure, including one
            // from lastSaved(), reaches the outer catch, which gives up this table and goes on
            // with the next.
            try {
                saved = store_.load(id);
            } catch (const store::StoreUnavailable&) {
                // The database went away with the group: the table as this node last saw it
                // committed, which is what the database holds.
                saved = store_.lastSaved(id);
            }
        } catch (const std::exception& e) {
            log_({LogLevel::Error, "table " + id + " stops: it could not be read back (" + e.what() + ")", "", id});
            continue;
        }
        if (!saved) continue;  // opened by the lost group
        Table* table = tables_.adopt(std::move(saved));
        if (!table) {
            log_({LogLevel::Error, "table " + id + " stops: it clashes with a table still running", "", id});
            continue;
        }
        for (const std::string& human : table->humanIds()) humans.insert(human);
        resume(*table);
    }
    return {humans.begin(), humans.end()};
}

void PlayDirector::resume(Table& table) {
    try {
        refreshWallets(table);
    } catch (const store::StoreUnavailable&) {
        // A table put back while the database is away: its seats keep the chips it was saved
        // with, and the next step that needs the wallets reads them again.
    }
    // A waiting table has no phase to time. In the others the full phaseSeconds are given again,
    // whatever had already elapsed: a phase of 10 seconds saved after 7 starts over at 10.
    if (table.game.phase != Phase::Waiting) armPhaseTimer(table, table.game.phaseSeconds);
    armBot(table);
}

bool PlayDirector::isPlayRequest(const std::string& en) {
    namespace code = transport::en;
    // A code added here also needs a branch in request(); without one it would reach commit() with
    // no move made.
    static const std::set<std::string> codes = {
        code::PPC,         code::PTC, code::TCD, code::SPRD, code::HIT, code::CANCEL_LAYOFF, code::selectPlayCheck,
        code::selectDrink, code::COR};
    return codes.count(en) > 0;
}

// A refusal leaves by exception before commit(), so the effects gathered up to then are dropped
// with fx and no seat hears of them.
void PlayDirector::request(Table& table, const std::string& playerId, const std::string& en, const json& data) {
    const int si = seatOrThrow(table, playerId);
    Effects fx;
    RoundFlow flow(table, rules_, random_, fx);
    if (en == transport::en::COR) {
        std::string text = requireString(data, "text");
        if (text.empty()) throw fieldError("text", "is empty");
        if (text.size() > kMaxChatBytes) {
            // The limit counts bytes, so the cut may fall inside a UTF-8 character. Bytes of the
            // form 10xxxxxx continue a character, and the cut moves back past them: with a
            // three-byte character at 119 to 121, byte 120 is a continuation, so end becomes 119
            // and the whole character goes.
            size_t end = kMaxChatBytes;
            while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
            text.resize(end);
        }
        fx.toAll(transport::en::COR, {{"si", si}, {"text", text}});
        send(table, fx);  // nothing to save
        return;
    }
    if (en == transport::en::selectDrink) {
        // The wallet can change beside the game, so the seat's chips are read again before the
        // gift is chosen.
        refreshWallets(table);
        flow.chooseGift(si, requireString(data, "_id"));
    } else if (en == transport::en::selectPlayCheck) {
        const std::string status = requireString(data, "status");
        if (status != "play" && status != "check") throw fieldError("status", "must be play or check");
        flow.choosePlayCheck(si, status == "play");
    } else {
        TurnJudge judge = flow.judge();
        if (en == transport::en::PPC || en == transport::en::PTC) {
            // The flag is true for PPC and false for PTC; botActs() passes false in the same place
            // when its bot takes the open card.
            judge.draw(si, en == transport::en::PPC);
        } else if (en == transport::en::SPRD) {
            judge.spread(si, requireNames(data, "meld"),
                         requireIntWithin(data, "points", 0, std::numeric_limits<int>::max()));
        } else if (en == transport::en::HIT) {
            const std::string card = requireString(data, "c");
            judge.hit(si, card, requireIntWithin(data, "hitIndex", 0, std::numeric_limits<int>::max()));
        } else if (en == transport::en::CANCEL_LAYOFF) {
            judge.cancelLayoff(si);
        } else if (en == transport::en::TCD) {
            // Of the judge's moves here only the discard ends a turn, so it alone hands its result
            // on to the flow.
            flow.turnEnded(judge.discard(si, requireString(data, "c")));
        }
    }
    commit(table, fx);
}

void PlayDirector::seatsChanged(Table& table) {
    Effects fx;
    RoundFlow(table, rules_, random_, fx).seatsChanged();
    commit(table, fx);
}

// Must run while the seat is still taken: commit() finds the owner of each chip movement through
// the seat number. Someone without a seat is ignored here, where request() would refuse.
void PlayDirector::leaving(Table& table, const std::string& playerId) {
    std::optional<int> si = table.seatOf(playerId);
    if (!si) return;
    Effects fx;
    RoundFlow(table, rules_, random_, fx).playerLeaving(*si);
    commit(table, fx);
}

void PlayDirector::tableClosed(const std::string& tableId) {
    stopClocks(tableId);
    store_.erase(tableId);
}

// Both timers are cancelled before the entry goes, because their ids are kept nowhere else. A
// table without an entry needs nothing.
void PlayDirector::stopClocks(const std::string& tableId) {
    auto clocks = clocks_.find(tableId);
    if (clocks == clocks_.end()) return;
    scheduler_.cancel(clocks->second.phase);
    scheduler_.cancel(clocks->second.bot);
    clocks_.erase(clocks);
}

json PlayDirector::snapshotFor(const Table& table, const std::string& playerId) const {
    double left = 0;
    auto clocks = clocks_.find(table.id());
    // The time left is the end minus the scheduler's clock: an end at 130 seen at 127.5 leaves 2.5
    // seconds. With no phase timer running it stays 0, and a viewer without a seat is passed on as
    // seat -1.
    if (clocks != clocks_.end() && clocks->second.phase) left = clocks->second.endsAt - scheduler_.now();
    return tableSnapshot(table, table.seatOf(playerId).value_or(-1), left, rules_.showOtherHands);
}

// The order matters: when the save throws, nothing has been sent and no timer touched. Bots are
// left out of the wallet moves and the game record, so a game won by a bot is recorded without a
// winner.
void PlayDirector::commit(Table& table, Effects& fx) {
    std::vector<WalletMove> wallets;
    for (const ChipMove& move : fx.chips) {
        const SeatedPlayer* p = table.player(move.seat);
        if (p && !p->isBot) wallets.push_back({p->id, move.delta, move.kind});
    }
    std::optional<GameRecord> record;
    if (fx.finished) {
        record.emplace();
        for (int si : fx.finished->seats)
            if (const SeatedPlayer* p = table.player(si); p && !p->isBot) record->players.push_back(p->id);
        if (const SeatedPlayer* w = table.player(fx.finished->winner); w && !w->isBot) record->winner = w->id;
    }
    // On disk before anyone hears of it.
    try {
        store_.commit(table, wallets, record);
    } catch (const LeaseLost&) {
        lost_.insert(table.id());
        throw RequestError("This table is played on another server now. Please join it again.");
    }
    send(table, fx);
    // A seat may have several chip movements in one step; the set makes that one wallet message,
    // carrying the final amount.
    std::set<int> paid;
    for (const ChipMove& move : fx.chips) paid.insert(move.seat);
    for (int si : paid)
        if (const SeatedPlayer* p = table.player(si); p && !p->isBot)
            push_(p->id, transport::en::UC, {{"Chips", p->chips}});
    // No timer in the effects means the running one goes on. Only a table back in Waiting has its
    // phase timer cancelled outright.
    if (fx.timer) armPhaseTimer(table, *fx.timer);
    if (table.game.phase == Phase::Waiting) {
        Clocks& clocks = clocks_[table.id()];
        scheduler_.cancel(clocks.phase);
        clocks.phase = 0;
    }
    armBot(table);
}

void PlayDirector::send(const Table& table, const Effects& fx) {
    for (const GameMessage& m : fx.messages)
        for (int si = 0; si < table.terms().ms; ++si) {
            const SeatedPlayer* p = table.player(si);
            if (!p || p->isBot) continue;
            // An onlySeat of 0 or more narrows the message to that seat, a negative one means the
            // whole table; exceptSeat then takes one out. With -1 and 2, each seated human but the
            // one at seat 2 gets it.
            if ((m.onlySeat >= 0 && m.onlySeat != si) || m.exceptSeat == si) continue;
            push_(p->id, m.en, m.data);
        }
}

void PlayDirector::armPhaseTimer(const Table& table, double seconds) {
    Clocks& clocks = clocks_[table.id()];
    scheduler_.cancel(clocks.phase);
    clocks.endsAt = scheduler_.now() + seconds;
    const std::string id = table.id();
    // The id is captured, not the table, which may be closed and destroyed before the timer fires.
    clocks.phase = scheduler_.after(seconds, [this, id] { phaseTimerRanOut(id); });
}

void PlayDirector::phaseTimerRanOut(const std::string& tableId) {
    Table* table = tables_.byId(tableId);
    if (!table) return;
    // This timer is spent, so its id is cleared before commit() can arm the next one or a snapshot
    // can take it for running.
    clocks_[tableId].phase = 0;
    try {
        if (table->game.phase == Phase::Countdown) refreshWallets(*table);
        Effects fx;
        RoundFlow(*table, rules_, random_, fx).timerRanOut();
        commit(*table, fx);
    } catch (const std::exception& e) {
        log_({LogLevel::Error, "table " + tableId + ": the game could not go on: " + e.what(), "", tableId});
    }
}

void PlayDirector::armBot(Table& table) {
    const GameState& state = table.game;
    Clocks& clocks = clocks_[table.id()];
    const long key = botKey(state);
    // Each commit() comes through here, so without this test a human choosing a gift would restart
    // the thinking time of the bots still to choose.
    if (clocks.bot && clocks.botKey == key) return;  // already waiting for this very move
    scheduler_.cancel(clocks.bot);
    clocks.bot = 0;
    clocks.botKey = key;
    bool botMoves = false;
    if (state.phase == Phase::Gifts) {
        for (int si = 0; si < state.seatCount(); ++si) {
            const SeatedPlayer* p = table.player(si);
            const SeatGame& s = state.seats[static_cast<size_t>(si)];
            // One bot still to choose is enough: a single timer serves them all, and botActs()
            // goes through every seat.
            botMoves = botMoves || (p && p->isBot && s.inGame && !s.choseGift);
        }
    } else if (state.phase == Phase::CheckPlay || state.phase == Phase::Turns) {
        const SeatedPlayer* p = table.player(state.turn);
        botMoves = p && p->isBot;
    }
    if (!botMoves) return;
    const std::string id = table.id();
    clocks.bot = scheduler_.after(settings_.botMoveSeconds, [this, id] { botActs(id); });
}

void PlayDirector::botActs(const std::string& tableId) {
    Table* table = tables_.byId(tableId);
    if (!table) return;
    // Cleared first, so that armBot() at the end of commit() can set a new timer even when the key
    // has not changed.
    clocks_[tableId].bot = 0;
    GameState& state = table->game;
    const int threshold = table->terms().manaa;
    Effects fx;
    RoundFlow flow(*table, rules_, random_, fx);
    try {
        if (state.phase == Phase::Gifts) {
            // The phase is tested again for each seat, as a choice made in the loop may move the
            // game on.
            for (int si = 0; si < state.seatCount() && state.phase == Phase::Gifts; ++si) {
                SeatedPlayer* p = table->player(si);
                if (!p || !p->isBot || !state.seats[static_cast<size_t>(si)].inGame ||
                    state.seats[static_cast<size_t>(si)].choseGift)
                    continue;
                const std::string gift = botGift(p->chips);
                if (!gift.empty()) flow.chooseGift(si, gift);
            }
        } else if (state.phase == Phase::CheckPlay) {
            flow.choosePlayCheck(state.turn, true);
        } else if (state.phase == Phase::Turns) {
            const int si = state.turn;
            TurnJudge judge = flow.judge();
            // A bot's turn takes two calls. The first only draws; commit() then sees the last
            // digit of the key go from 0 to 1 and arms a second wait, after which the turn is
            // finished.
            if (!state.seats[static_cast<size_t>(si)].drawn) {
                judge.draw(si, !botTakesOpenCard(state, si, threshold));
            } else {
                auto refused = [&](const std::string& why) {
                    log_({LogLevel::Warning, "table " + tableId + ": a bot's move was refused (" + why + ")", "",
                          tableId});
                };
                // If finishBotTurn() throws a refusal, the assignment never happens and this value
                // stands: the judge times the turn out and the flow goes on as after an ordinary
                // end.
                TurnEnd end = TurnEnd::Goes;
                try {
                    end = finishBotTurn(judge, state, si, threshold, refused);
                } catch (const RequestError& e) {
                    refused(e.what());
                    judge.timeOut();
                }
                flow.turnEnded(end);
            }
        }
        commit(*table, fx);
    } catch (const std::exception& e) {
        log_({LogLevel::Error, "table " + tableId + ": a bot could not move: " + e.what(), "", tableId});
    }
}

void PlayDirector::walletChanged(Table& table, const std::string& playerId) {
    if (std::optional<int> si = table.seatOf(playerId)) refreshWallet(*table.player(*si));
}

void PlayDirector::refreshWallets(Table& table) {
    for (int si = 0; si < table.terms().ms; ++si)
        if (SeatedPlayer* p = table.player(si); p && !p->isBot) refreshWallet(*p);
}

void PlayDirector::refreshWallet(SeatedPlayer& player) {
    // A player without a record keeps the chips the seat already has.
    if (std::optional<store::PlayerRecord> record = players_.findById(player.id)) player.chips = record->chips;
}

}  // namespace server::game
