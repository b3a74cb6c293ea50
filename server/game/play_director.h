#pragma once
// Runs the games of every table on the game thread: hands each request and timer to the game
// logic, saves the outcome (state and chips in one transaction) before anyone hears of it, sends
// each seat its messages, arms the phase timer, and moves the bots after their thinking time.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "cards/deck.h"
#include "server/log_line.h"
#include "server/game/game_effects.h"
#include "server/game/round_flow.h"
#include "server/game/scheduler.h"
#include "server/game/table_registry.h"
#include "server/game/table_store.h"
#include "server/settings.h"
#include "server/store/player_store.h"

namespace server::game {

PlayRules playRulesFrom(const ServerSettings& settings);

class PlayDirector {
public:
    using Push = std::function<void(const std::string& playerId, const std::string& en, const nlohmann::json& data)>;
    using Log = server::Log;

    PlayDirector(const ServerSettings& settings, TableRegistry& tables, Scheduler& scheduler,
                 store::PlayerStore& players, Push push, Log log, LeaseTerms leases = {});

    // Rebuilds the saved tables whose lease this node takes and restarts their timers; returns
    // the humans seated at them. On SQLite, whose file one node plays, every lease is taken.
    std::vector<std::string> restoreTables();
    // The same for the saved tables no node holds now (their node died or stopped), while this
    // node runs.
    std::vector<std::string> adoptUnheld();
    // Keeps this node's leases alive; they end at once on releaseLeases() (a clean stop).
    void renewLeases();
    void releaseLeases();
    const LeaseTerms& leaseTerms() { return store_.leases().terms(); }
    // The tables whose lease another node took, found by their steps since the last call: closed
    // here (their saved state is the other node's now).
    void dropLost();
    // After a group's writes reached the disk: none of its tables is to be read back.
    void groupSaved();
    // After a group's writes were lost: every table the group wrote goes back to what the disk
    // holds (or away, when the disk has none), its timers started again as after a restart.
    // Returns the humans who were or are seated at them.
    std::vector<std::string> restoreUnsaved();

    // The request codes played at the table.
    static bool isPlayRequest(const std::string& en);
    // One of them from a seated player; throws RequestError when it is refused.
    void request(Table& table, const std::string& playerId, const std::string& en, const nlohmann::json& data);

    // After a seat was taken or emptied (the table is still open).
    void seatsChanged(Table& table);
    // Before the player's seat is emptied.
    void leaving(Table& table, const std::string& playerId);
    void tableClosed(const std::string& tableId);
    // After the player's wallet changed beside the game (a purchase, a conversion, a
    // withdrawal): the seat's chips follow, so what the table says of the wallet stays true.
    void walletChanged(Table& table, const std::string& playerId);

    // "GT" as this player sees the table.
    nlohmann::json snapshotFor(const Table& table, const std::string& playerId) const;

private:
    struct Clocks {
        Scheduler::TimerId phase = 0;
        double endsAt = 0;
        Scheduler::TimerId bot = 0;
        long botKey = -1;
    };

    // A table back from the disk plays on: wallets read again, its timers from their full length.
    void resume(Table& table);
    void stopClocks(const std::string& tableId);
    void commit(Table& table, Effects& fx);
    void send(const Table& table, const Effects& fx);
    void armPhaseTimer(const Table& table, double seconds);
    void armBot(Table& table);
    void phaseTimerRanOut(const std::string& tableId);
    void botActs(const std::string& tableId);
    void refreshWallets(Table& table);
    void refreshWallet(SeatedPlayer& player);

    const ServerSettings& settings_;
    PlayRules rules_;
    TableRegistry& tables_;
    Scheduler& scheduler_;
    store::PlayerStore& players_;
    TableStore store_;
    Push push_;
    Log log_;
    cards::UniformRandom random_;
    std::map<std::string, Clocks> clocks_;  // table id -> timers
    std::set<std::string> lost_;            // tables whose lease another node took
};

}  // namespace server::game
