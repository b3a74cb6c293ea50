// One "hb" there and back on loopback through our socket.io client, the way the game gets it:
// emitted on the main thread, the answer handed back to the main thread by the client's worker
// (MainQueue), the handler run there. p50_us and p99_us are the median and 99th percentile of a
// run. The peer is TONK_BENCH_URL when set (any socket.io server that answers "hb" with "hb":
// scripts/bench-peers.sh sets it), else a tonk-server started inside this program. The Tls
// variants run against an in-process tonk-server speaking TLS with a certificate made for the run,
// trusted through caFile; BM_SessionStart* time connect() to the joined namespace.
// BM_HeartbeatRoundTripWindow waits as the windowed client does, in the SDL window's event wait
// for at most a frame (1/60 s), with the main queue waking that wait (/1) or not (/0: the answer
// waits for the frame's end); SDL_VIDEODRIVER defaults to offscreen.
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
#include "engine/scene.h"
#include "engine/sdl/sdl_window.h"
#include "net/socket_client.h"
#include "server/server_app.h"
#include "tests/server/temp_dir.h"
#include "tests/support/test_cert.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(5);

// Where a peer connects, and how.
struct Dial {
    std::string url;
    transport::SocketOptions options;
};

// The in-process server of each kind (plain, TLS), started once for every run of the program.
Dial ownServer(bool tls) {
    static server::test::TempDir dir;
    static transport::test::TestCerts certs;
    static std::unique_ptr<server::ServerApp> apps[2];
    static uint16_t ports[2] = {0, 0};
    if (!apps[tls]) {
        if (tls && !certs.made()) throw std::runtime_error("the openssl tool could not make a certificate");
        server::ServerSettings settings;
        settings.port = 0;
        if (tls) {
            settings.tlsCert = certs.pem("good");
            settings.tlsKey = certs.key("good");
        }
        apps[tls] = std::make_unique<server::ServerApp>(settings, dir.file(tls ? "bench-tls.db" : "bench.db"));
        ports[tls] = apps[tls]->start();
    }
    Dial dial;
    dial.url = std::string(tls ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(ports[tls]) +
               "/socket.io/?EIO=4&transport=websocket";
    if (tls) dial.options.caFile = certs.pem("good");
    return dial;
}

Dial peerDial(bool tls) {
    const char* url = std::getenv("TONK_BENCH_URL");
    if (!tls && url && *url) return Dial{url, {}};
    return ownServer(tls);
}

class Peer {
public:
    // With a window, answers are awaited in its event wait, a frame at a time.
    explicit Peer(const Dial& dial, engine::sdl::SdlWindow* window = nullptr)
        : window_(window), client_(transport::makeSocketClient(queue_.poster(), dial.options)) {
        client_->on("open", [this](const json&) { open_ = true; });
        client_->on("hb", [this](const json&) { ++answers_; });
        client_->on("error", [this](const json& e) { failure_ = e.value("message", "error"); });
        client_->on("close", [this](const json& e) { failure_ = e.value("reason", "closed"); });
        client_->setAddress(dial.url);
        if (reconnect() < 0) throw std::runtime_error("no connection: " + failure_);
    }

    // Closes the session if one is open and starts a new one: seconds from connect() to the
    // joined namespace, or a negative number when it did not get there.
    double reconnect() {
        client_->close();
        queue_.drain();
        open_ = false;
        failure_.clear();
        const auto start = Clock::now();
        client_->connect();
        if (!until([this] { return open_; })) return -1;
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    engine::MainQueue& queue() { return queue_; }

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
            if (window_) window_->pumpEvents(scene_, 1000 / 60);
            else queue_.waitFor(deadline - Clock::now());
        }
    }

    engine::sdl::SdlWindow* window_;
    engine::Scene scene_;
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

// Runs `step` (one timed measurement, negative when it failed) as the benchmark's iterations.
template <typename Step>
void measure(benchmark::State& state, Step step) {
    std::vector<double> samples;
    samples.reserve(1 << 16);
    for (auto _ : state) {
        const double seconds = step();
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

std::unique_ptr<Peer> connectedPeer(benchmark::State& state, bool tls, engine::sdl::SdlWindow* window = nullptr) {
    try {
        return std::make_unique<Peer>(peerDial(tls), window);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

void heartbeatRoundTrip(benchmark::State& state, bool tls) {
    std::unique_ptr<Peer> peer = connectedPeer(state, tls);
    if (!peer) return;
    for (int i = 0; i < 200; ++i) peer->roundTrip();  // warm the connection and both caches
    measure(state, [&] { return peer->roundTrip(); });
}

void BM_HeartbeatRoundTripWindow(benchmark::State& state) {
    // One window for the whole run: SDL's X11 driver does not start again in a process once its
    // video was shut down, so the second variant would find no display.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    static std::string error;
    static const std::unique_ptr<engine::sdl::SdlWindow> window =
        engine::sdl::SdlWindow::open("bench", 1280, 720, error);
    if (!window) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    std::unique_ptr<Peer> peer = connectedPeer(state, false, window.get());
    if (!peer) return;
    if (state.range(0)) window->wakeOn(peer->queue());
    for (int i = 0; i < 20; ++i) peer->roundTrip();
    measure(state, [&] { return peer->roundTrip(); });
}

void sessionStart(benchmark::State& state, bool tls) {
    std::unique_ptr<Peer> peer = connectedPeer(state, tls);
    if (!peer) return;
    measure(state, [&] { return peer->reconnect(); });
}

void BM_HeartbeatRoundTrip(benchmark::State& state) { heartbeatRoundTrip(state, false); }
void BM_HeartbeatRoundTripTls(benchmark::State& state) { heartbeatRoundTrip(state, true); }
void BM_SessionStart(benchmark::State& state) { sessionStart(state, false); }
void BM_SessionStartTls(benchmark::State& state) { sessionStart(state, true); }
BENCHMARK(BM_HeartbeatRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeartbeatRoundTripTls)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeartbeatRoundTripWindow)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SessionStart)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SessionStartTls)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
