// How many requests per second the game thread gets through, with the real SQLite store on disk.
#include <benchmark/benchmark.h>

#include "net/transport/cipher.h"
#include "server/game/game_server.h"
#include "tests/server/manual_scheduler.h"
#include "tests/server/temp_dir.h"

namespace {

using nlohmann::json;
using namespace server;

class CountingOutbox final : public game::Outbox {
public:
    void emit(const std::string&, const std::string&, const json& payload) override {
        bytes += payload.size();
    }
    size_t bytes = 0;
};

struct Fixture {
    explicit Fixture(bool encrypt) : store(dir.file("bench.db")) {
        settings.EncKeyString = "qQELgB2LnBUZ5acWJ3NU4VJXGM8tZaNP";
        settings.EncIvString = "NAMiiwF9wqgQsSH0";
        settings.isEncrypt = encrypt;
        settings.config = {{"AV", "0"}, {"IV", "0"}};
        game = std::make_unique<game::GameServer>(settings, store, outbox, clock,
                                                  [](const std::string&) {});
        game->onConnect("s");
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
    const json join = f.wrap({{"en", "STAJ"},
                              {"data", {{"bv", 10}, {"ms", 4}, {"mode", "normal"}, {"manaa", 51},
                                        {"gameType", "freePlay"}}}});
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

}  // namespace
