// One "hb" there and back on loopback through our socket.io client, the way the game gets it:
// emitted on the main thread, the answer handed back to the main thread by the client's worker
// (MainQueue), the handler run there. p50_us and p99_us are the median and 99th percentile of a
// run. The peer is TONK_BENCH_URL when set (any socket.io server that answers "hb" with "hb":
// scripts/bench-peers.sh sets it), else a tonk-server started inside this program.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/main_queue.h"
#include "net/transport/socket_client.h"
#include "server/server_app.h"
#include "tests/server/temp_dir.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(5);

// The in-process server, started once for every run of the program.
std::string ownServerUrl() {
    static server::test::TempDir dir;
    static std::unique_ptr<server::ServerApp> app = [] {
        server::ServerSettings settings;
        settings.port = 0;
        return std::make_unique<server::ServerApp>(settings, dir.file("bench.db"));
    }();
    static const uint16_t port = app->start();
    return "ws://127.0.0.1:" + std::to_string(port) + "/socket.io/?EIO=4&transport=websocket";
}

std::string peerUrl() {
    const char* url = std::getenv("TONK_BENCH_URL");
    return url && *url ? url : ownServerUrl();
}

class Peer {
public:
    Peer() : client_(transport::makeSocketClient(queue_)) {
        client_->on("open", [this](const json&) { open_ = true; });
        client_->on("hb", [this](const json&) { ++answers_; });
        client_->on("error", [this](const json& e) { failure_ = e.value("message", "error"); });
        client_->on("close", [this](const json& e) { failure_ = e.value("reason", "closed"); });
        client_->setAddress(peerUrl());
        client_->connect();
        if (!until([this] { return open_; })) throw std::runtime_error("no connection: " + failure_);
    }

    // Seconds from the emit to the handler, or a negative number when no answer came.
    double roundTrip() {
        const long before = answers_;
        const auto start = Clock::now();
        if (!client_->emit("hb", json::object())) return -1;
        if (!until([&] { return answers_ > before; })) return -1;
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

private:
    template <typename Done>
    bool until(Done done) {
        const auto deadline = Clock::now() + kPatience;
        for (;;) {
            queue_.drain();
            if (done()) return true;
            if (!failure_.empty() || Clock::now() >= deadline) return false;
            queue_.waitFor(deadline - Clock::now());
        }
    }

    engine::MainQueue queue_;
    std::unique_ptr<transport::SocketClient> client_;
    bool open_ = false;
    long answers_ = 0;
    std::string failure_;
};

double percentile(std::vector<double>& samples, double share) {
    if (samples.empty()) return 0;
    const size_t at = std::min(samples.size() - 1, static_cast<size_t>(share * samples.size()));
    std::nth_element(samples.begin(), samples.begin() + static_cast<long>(at), samples.end());
    return samples[at];
}

void BM_HeartbeatRoundTrip(benchmark::State& state) {
    std::unique_ptr<Peer> peer;
    try {
        peer = std::make_unique<Peer>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (int i = 0; i < 200; ++i) peer->roundTrip();  // warm the connection and both caches
    std::vector<double> samples;
    samples.reserve(1 << 16);
    for (auto _ : state) {
        const double seconds = peer->roundTrip();
        if (seconds < 0) {
            state.SkipWithError("the peer stopped answering");
            break;
        }
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
    }
    state.counters["p50_us"] = percentile(samples, 0.50) * 1e6;
    state.counters["p99_us"] = percentile(samples, 0.99) * 1e6;
}
BENCHMARK(BM_HeartbeatRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
