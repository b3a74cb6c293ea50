// How many requests per second the game thread gets through, with the real SQLite store on disk;
// what a whole bot game costs the game thread, and how many bot tables one game thread keeps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <random>

#include "bench/server/player_fill.h"
#include "protocol/cipher.h"
#include "server/game/game_loop.h"
#include "server/game/game_server.h"
#include "server/game/play_director.h"
#include "server/store/checkpointer.h"
#include "server/store/player_reader.h"
#include "tests/server/manual_scheduler.h"
#include "tests/server/temp_dir.h"

namespace {

using nlohmann::json;
using namespace server;

class CountingOutbox final : public game::Outbox {
public:
    void emit(const std::string&, const std::string&, const json& payload) override { bytes += payload.size(); }
    void hangUp(const std::string&) override {}
    size_t bytes = 0;
};

struct Fixture {
    // On `file` when given (a filled players' file), else on a fresh one of its own.
    explicit Fixture(bool encrypt, const std::string& file = "") : store(file.empty() ? dir.file("bench.db") : file) {
        settings.EncKeyString = "qQELgB2LnBUZ5acWJ3NU4VJXGM8tZaNP";
        settings.EncIvString = "NAMiiwF9wqgQsSH0";
        settings.isEncrypt = encrypt;
        settings.config = {{"AV", "0"}, {"IV", "0"}};
        game = std::make_unique<game::GameServer>(settings, store, outbox, clock, [](const std::string&) {});
        game->onConnect("s", "127.0.0.1");
    }
    json wrap(const json& envelope) const {
        if (!settings.isEncrypt) return json::array({envelope});
        auto text = transport::aesEncrypt(envelope.dump(), settings.EncKeyString, settings.EncIvString);
        return json::array({{{"data", text.value()}}});
    }

    test::TempDir dir;
    ServerSettings settings;
    store::PlayerStore store;
    CountingOutbox outbox;
    test::ManualScheduler clock;
    std::unique_ptr<game::GameServer> game;
};

// A returning player's login: decode, one indexed lookup, the reply envelope.
void BM_ReturningLogin(benchmark::State& state) {
    Fixture f(state.range(0) != 0);
    const json login = f.wrap({{"en", "GL"}, {"data", {{"fid", "fb-bench"}, {"un", "Bench"}}}});
    f.game->onEvent("s", "req", login);
    for (auto _ : state) f.game->onEvent("s", "req", login);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReturningLogin)->Arg(0)->Arg(1)->ArgName("encrypted");

// Sitting down at a public table and leaving it again: matching, snapshot, "LT".
void BM_JoinAndLeave(benchmark::State& state) {
    Fixture f(false);
    f.game->onEvent("s", "req", f.wrap({{"en", "GL"}, {"data", {{"fid", "fb-bench"}}}}));
    const json join =
        f.wrap({{"en", "STAJ"},
                {"data", {{"bv", 10}, {"ms", 4}, {"mode", "normal"}, {"manaa", 51}, {"gameType", "freePlay"}}}});
    const json leave = f.wrap({{"en", "LT"}, {"data", json::object()}});
    for (auto _ : state) {
        f.game->onEvent("s", "req", join);
        f.game->onEvent("s", "req", leave);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_JoinAndLeave);

// The global leaderboard over a thousand players.
void BM_Leaderboard(benchmark::State& state) {
    Fixture f(false);
    for (int i = 0; i < 1000; ++i) {
        store::NewPlayer p;
        p.fid = "fb-" + std::to_string(i);
        p.name = "P" + std::to_string(i);
        p.chips = i * 37 % 1000;
        f.store.loginOrCreate(p);
    }
    f.game->onEvent("s", "req", f.wrap({{"en", "GL"}, {"data", {{"fid", "fb-1"}}}}));
    const json lb = f.wrap({{"en", "LB"}, {"data", {{"type", "global"}}}});
    for (auto _ : state) f.game->onEvent("s", "req", lb);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Leaderboard);

// A players' file of this many players, filled once per run of the program (a million take
// seconds).
const std::string& filledFile(int64_t players) {
    struct Filled {
        test::TempDir dir;
        std::string file = dir.file("filled.db");
    };
    static std::map<int64_t, Filled> made;
    auto [at, fresh] = made.try_emplace(players);
    if (fresh) bench::fillPlayers(at->second.file, players);
    return at->second.file;
}

// A profile ("MP", of a player in the middle of the ranks) and the global leaderboard ("LB") as
// tonk-server answers them: decoded on the game thread, read on the reader beside it, posted back
// and sent; the time of the whole hop, at up to a million players in the file.
void BM_ReadBeside(benchmark::State& state) {
    const bool profile = state.range(0) == 0;
    const int64_t players = state.range(1);
    const std::string& file = filledFile(players);
    Fixture f(false, file);
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<store::PlayerReader::Task> posted;
    store::PlayerReader reader(file, [&](store::PlayerReader::Task t) {
        std::lock_guard<std::mutex> lock(mutex);
        posted.push_back(std::move(t));
        arrived.notify_one();
    });
    f.game->readBeside(reader);
    f.game->onEvent("s", "req", f.wrap({{"en", "GL"}, {"data", {{"fid", "fb-bench"}}}}));
    const json ask = profile ? f.wrap({{"en", "MP"}, {"data", {{"uid", bench::filledPlayerId(players / 2)}}}})
                             : f.wrap({{"en", "LB"}, {"data", {{"type", "global"}}}});
    for (auto _ : state) {
        const size_t before = f.outbox.bytes;
        f.game->onEvent("s", "req", ask);
        reader.startHeld(f.store.takeWrittenPlayers());
        std::vector<store::PlayerReader::Task> answers;
        {
            std::unique_lock<std::mutex> lock(mutex);
            arrived.wait(lock, [&] { return !posted.empty(); });
            answers.swap(posted);
        }
        for (store::PlayerReader::Task& t : answers) t();
        if (f.outbox.bytes == before) {
            state.SkipWithError("no answer was sent");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadBeside)
    ->ArgsProduct({{0, 1}, {1000, 100'000, 1'000'000}})
    ->ArgNames({"leaderboard", "players"})
    ->Unit(benchmark::kMicrosecond);

// The profile with its rank counted over the table (a COUNT of the richer players), as a server
// without a reader answers it: what each view cost before the ranks were kept in memory.
void BM_ProfileCounted(benchmark::State& state) {
    const int64_t players = state.range(0);
    Fixture f(false, filledFile(players));
    f.game->onEvent("s", "req", f.wrap({{"en", "GL"}, {"data", {{"fid", "fb-bench"}}}}));
    const json ask = f.wrap({{"en", "MP"}, {"data", {{"uid", bench::filledPlayerId(players / 2)}}}});
    for (auto _ : state) f.game->onEvent("s", "req", ask);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProfileCounted)
    ->Arg(1000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->ArgName("players")
    ->Unit(benchmark::kMicrosecond);

// The game thread on a simulated clock: timers run in time order, each takes as long as it
// really takes, and one that falls due while another runs waits for it, as on the real thread.
// Timers that run back to back form a group, ended (as GameLoop does) by the group-end hook: the
// commit of the group's writes, after which their messages would go out. Only the idle time
// between groups is skipped.
class SimulatedThread final : public game::Scheduler {
public:
    explicit SimulatedThread(std::function<void()> groupEnd) : groupEnd_(std::move(groupEnd)) {}

    TimerId after(double seconds, Task task) override {
        const TimerId id = nextId_++;
        timers_.emplace(std::make_pair(now_ + seconds, id), std::move(task));
        due_[id] = now_ + seconds;
        return id;
    }
    void cancel(TimerId id) override {
        auto it = due_.find(id);
        if (it == due_.end()) return;
        timers_.erase({it->second, id});
        due_.erase(it);
    }
    double now() const override { return now_; }

    struct Handled {
        double due;    // when the timer fell due
        double delay;  // from then until its group was committed, in seconds
    };
    // Runs the next group of timers and its end; false when no timer is left.
    bool runGroup(std::vector<Handled>& handled) {
        if (timers_.empty()) return false;
        std::vector<double> dues;
        double started = 0;
        do {
            auto first = timers_.begin();
            const double due = first->first.first;
            Task task = std::move(first->second);
            due_.erase(first->first.second);
            timers_.erase(first);
            now_ = std::max(now_, due);
            if (dues.empty()) started = now_;
            timed(task);
            dues.push_back(due);
        } while (!timers_.empty() && timers_.begin()->first.first <= now_ &&
                 !game::GameLoop::groupComplete(static_cast<int>(dues.size()),
                                                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                    std::chrono::duration<double>(now_ - started))));
        const double before = now_;
        timed(groupEnd_);
        longestGroupEnd_ = std::max(longestGroupEnd_, now_ - before);
        for (double due : dues) handled.push_back({due, now_ - due});
        return true;
    }
    double nextDue() const { return timers_.empty() ? 1e300 : timers_.begin()->first.first; }
    double busy() const { return busy_; }
    double longestGroupEnd() const { return longestGroupEnd_; }

private:
    void timed(const std::function<void()>& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double cost = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        now_ += cost;
        busy_ += cost;
    }

    std::function<void()> groupEnd_;
    double now_ = 0;
    double busy_ = 0;
    double longestGroupEnd_ = 0;
    TimerId nextId_ = 1;
    std::map<std::pair<double, TimerId>, Task> timers_;
    std::map<TimerId, double> due_;
};

// Tables of four bots playing express games for chips with the shipped timings (a bot moves
// 1.5 s after its cue, 10 s turns, 5 s before and after a round), saved to SQLite on disk in
// groups of commits, the log checkpointed on a thread of its own as the server does (or, for
// comparison, by SQLite inside the commits). The simulated clock skips idle time, so the game
// thread never pauses for a checkpoint pass to finish between commits, as it does on the server:
// here the log starts over only through the writer's fallback.
struct BotTables {
    explicit BotTables(bool checkpointThread = true)
        : store(dir.file("bench.db")), director(settings, registry, thread, store, push, log) {
        if (checkpointThread) checkpoints.emplace(store.database());
        store.database().groupCommits(true);
    }

    game::Table& open() {
        game::TableTerms terms;
        terms.bv = 10;
        terms.ms = 4;
        terms.mode = "express";
        terms.gameType = "chipsPlay";
        game::Table& table = registry.create(terms, false);
        for (int si = 0; si < 4; ++si) {
            game::SeatedPlayer bot;
            bot.id = table.id() + "-bot" + std::to_string(si);
            bot.name = "Bot " + std::to_string(si);
            bot.pp = "1";
            bot.chips = 1000000;
            bot.isBot = true;
            registry.seat(table, std::move(bot));
        }
        return table;
    }
    void start(game::Table& table) { director.seatsChanged(table); }

    test::TempDir dir;
    ServerSettings settings;
    store::PlayerStore store;
    std::optional<store::Checkpointer> checkpoints;
    game::TableRegistry registry;
    SimulatedThread thread{[this] { store.database().commitGroup(); }};
    game::PlayDirector::Push push = [](const std::string&, const std::string&, const json&) {};
    game::PlayDirector::Log log = [](const std::string&) {};
    game::PlayDirector director;
};

// One whole express game of four bots, from the seats filling to the winner's declaration: the
// game thread's time (every step judged, saved in its transaction and its messages built).
void BM_WholeBotGame(benchmark::State& state) {
    BotTables f;
    int64_t events = 0;
    double tableSeconds = 0;
    for (auto _ : state) {
        game::Table& table = f.open();
        const double busyBefore = f.thread.busy();
        const double startedAt = f.thread.now();
        f.start(table);
        f.store.database().commitGroup();
        std::vector<SimulatedThread::Handled> handled;
        // Express: the game is over when the table rests after its first round.
        while (!(table.game.phase == game::Phase::RoundOver && table.game.round == 1) && f.thread.runGroup(handled)) {}
        events += static_cast<int64_t>(handled.size());
        tableSeconds += f.thread.now() - startedAt;
        state.SetIterationTime(f.thread.busy() - busyBefore);
        f.director.tableClosed(table.id());  // its timers stop; the next game gets a new table
    }
    state.counters["steps"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kAvgIterations);
    state.counters["tableSeconds"] = benchmark::Counter(tableSeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WholeBotGame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// N bot tables on one game thread, their games started at random moments within `startWindow`
// seconds, then following each other, for `length` simulated seconds of which the first `warmUp`
// are not counted: how late each event is handled, how many were later than 50 ms and the longest
// group end (commit and sync).
void runBotTables(benchmark::State& state, int count, bool checkpointThread, double startWindow, double warmUp,
                  double length) {
    for (auto _ : state) {
        BotTables f(checkpointThread);
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> startAt(0, startWindow);
        for (int i = 0; i < count; ++i) {
            game::Table* table = &f.open();
            f.thread.after(startAt(rng), [&f, table] { f.start(*table); });
        }
        std::vector<SimulatedThread::Handled> handled;
        double busyAtWarmUp = 0;
        int64_t groups = 0;
        while (f.thread.nextDue() < length) {
            const bool counted = f.thread.nextDue() >= warmUp;
            f.thread.runGroup(handled);
            if (!counted) busyAtWarmUp = f.thread.busy();
            else ++groups;
        }
        std::vector<double> delays;
        for (const SimulatedThread::Handled& h : handled)
            if (h.due >= warmUp) delays.push_back(h.delay);
        std::sort(delays.begin(), delays.end());
        const auto at = [&](double q) {
            return delays.empty() ? 0 : delays[static_cast<size_t>(q * (delays.size() - 1))];
        };
        state.SetIterationTime(f.thread.busy());
        state.counters["events/s"] = static_cast<double>(delays.size()) / (length - warmUp);
        state.counters["busy%"] = 100 * (f.thread.busy() - busyAtWarmUp) / (length - warmUp);
        state.counters["groups"] = static_cast<double>(groups);
        state.counters["p50ms"] = 1000 * at(0.5);
        state.counters["p99ms"] = 1000 * at(0.99);
        state.counters["maxms"] = 1000 * at(1.0);
        state.counters["commitMaxMs"] = 1000 * f.thread.longestGroupEnd();
        if (f.checkpoints) {
            state.counters["passes"] = static_cast<double>(f.checkpoints->passes());
            state.counters["fallbacks"] = static_cast<double>(f.checkpoints->fallbacks());
        }
        state.counters["over50ms"] =
            static_cast<double>(delays.end() - std::lower_bound(delays.begin(), delays.end(), 0.05));
    }
}

// Games starting within the first 10 s, three simulated minutes, the first 20 s not counted: the
// steady state. The goal is every event within 50 ms at 500 tables.
void BM_ConcurrentBotTables(benchmark::State& state) {
    runBotTables(state, static_cast<int>(state.range(0)), state.range(1) != 0, 10, 20, 180);
}
BENCHMARK(BM_ConcurrentBotTables)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->ArgNames({"tables", "checkpointThread"})
    ->Args({100, 1})
    ->Args({150, 1})
    ->Args({200, 1})
    ->Args({250, 1})
    ->Args({500, 1})
    ->Args({750, 1})
    ->Args({1000, 1})
    ->Args({500, 0})
    ->Args({1000, 0});

// Every game starting within the same second (a crowd seated at once), the first 30 s counted:
// the bursts of writes at the start of each phase (deal, play-or-check, first turn) share the
// thread's syncs.
void BM_BotTablesStartingTogether(benchmark::State& state) {
    runBotTables(state, static_cast<int>(state.range(0)), true, 1, 0, 30);
}
BENCHMARK(BM_BotTablesStartingTogether)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->ArgName("tables")
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000);

}  // namespace
