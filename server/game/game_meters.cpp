/*
 * Registers its series with the metrics and then moves them through kept references, so the
 * ops::Metrics must outlive this object. The request histograms are made later, each when its code
 * is first seen. publish overwrites its gauges with the current numbers, while the counters add
 * up.
 */
#include "server/game/game_meters.h"

#include "server/game/table_registry.h"

namespace server::game {

namespace {

// One name shared by three counters, which their "kind" label tells apart.
constexpr const char* kErrors = "tonk_errors_total";
constexpr const char* kErrorsHelp = "Faults of the server: a request it could not handle or save, a lost commit.";

// Every slot of tablesByPhase_ needs a row here: publish uses all seven gauge pointers, and a slot
// without a row would stay null.
constexpr std::array<std::pair<Phase, const char*>, 7> kPhaseLabels = {{
    {Phase::Waiting, "waiting"},
    {Phase::Countdown, "countdown"},
    {Phase::Gifts, "gifts"},
    {Phase::Dealing, "dealing"},
    {Phase::CheckPlay, "check_play"},
    {Phase::Turns, "turns"},
    {Phase::RoundOver, "round_over"},
}};

}  // namespace

GameMeters::GameMeters(ops::Metrics& metrics)
    : metrics_(metrics),
      commit_(metrics.histogram("tonk_commit_duration_seconds", "Commits of a group of steps, with their sync.")),
      refusals_(metrics.counter("tonk_refusals_total", "Requests answered with an error (bad input, rules, limits).")),
      storeErrors_(metrics.counter(kErrors, kErrorsHelp, {{"kind", "store"}})),
      internalErrors_(metrics.counter(kErrors, kErrorsHelp, {{"kind", "internal"}})),
      lostCommits_(metrics.counter(kErrors, kErrorsHelp, {{"kind", "commit"}})),
      adoptions_(
          metrics.counter("tonk_table_adoptions_total", "Tables this node took in from another that died or stopped.")),
      playersOnline_(metrics.gauge("tonk_players_online", "Players logged in on this server.")) {
    // Stored by the phase's value, so the order of the rows above does not matter.
    for (const auto& [phase, label] : kPhaseLabels)
        tablesByPhase_[static_cast<size_t>(phase)] =
            &metrics.gauge("tonk_tables", "Tables running, by the state of their game.", {{"state", label}});
}

void GameMeters::request(const std::string& code, double seconds) {
    auto it = requests_.find(code);
    if (it == requests_.end())
        it = requests_
                 .emplace(code, &metrics_.histogram("tonk_request_duration_seconds",
                                                    "Requests by code, from their start on the game thread until "
                                                    "their answer could leave (committed).",
                                                    {{"code", code}}))
                 .first;
    it->second->observe(seconds);
}

void GameMeters::publish(size_t playersOnline, TableRegistry& tables) {
    playersOnline_.set(static_cast<int64_t>(playersOnline));
    // Counted from zero at each call, so a phase its last table has left drops back to 0: with two
    // tables in Turns and one in Waiting, the other five gauges are set to 0.
    std::array<int64_t, 7> counts{};
    for (const Table* table : tables.all()) ++counts[static_cast<size_t>(table->game.phase)];
    for (size_t i = 0; i < counts.size(); ++i) tablesByPhase_[i]->set(counts[i]);
}

}  // namespace server::game
