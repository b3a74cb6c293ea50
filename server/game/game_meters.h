#pragma once
// What the game server counts for the operator's /metrics: requests by code and how long each
// took until its answer could leave (its group committed), the commits themselves, refusals and
// errors, and (published each second) the players online and the tables in each state. Used on
// the game thread only; the series it moves are read by scrapes on other threads.
#include <array>
#include <map>
#include <string>

#include "server/game/game_state.h"
#include "server/ops/metrics.h"

namespace server::game {

class TableRegistry;

class GameMeters {
public:
    explicit GameMeters(ops::Metrics& metrics);

    // `code` must be one the server knows: a stranger's made-up codes are counted as "unknown"
    // by the caller, so they cannot grow the list of series.
    void request(const std::string& code, double seconds);
    void commit(double seconds) { commit_.observe(seconds); }
    void refused() { refusals_.add(); }
    void storeError() { storeErrors_.add(); }
    void internalError() { internalErrors_.add(); }
    void lostCommit() { lostCommits_.add(); }
    // Tables taken in from a node that died or stopped, while this one runs.
    void adopted(size_t tables) { adoptions_.add(static_cast<int64_t>(tables)); }
    void publish(size_t playersOnline, TableRegistry& tables);

private:
    ops::Metrics& metrics_;
    std::map<std::string, ops::Histogram*> requests_;
    ops::Histogram& commit_;
    ops::Counter& refusals_;
    ops::Counter& storeErrors_;
    ops::Counter& internalErrors_;
    ops::Counter& lostCommits_;
    ops::Counter& adoptions_;
    ops::Gauge& playersOnline_;
    std::array<ops::Gauge*, 7> tablesByPhase_{};  // by Phase's value
};

}  // namespace server::game
