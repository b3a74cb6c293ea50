// Cross-node delivery on the node bus: a push from one node reaching the node that holds the
// player, through a real redis-server on loopback (started here, on a free port, in a temporary
// folder). Each iteration is one push and its arrival; the counters give the percentiles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "server/bus/node_bus.h"
#include "tests/server/redis_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using server::bus::NodeBus;

void BM_CrossNodePush(benchmark::State& state) {
    if (!server::test::RedisProcess::available()) {
        state.SkipWithError("redis-server is not installed");
        return;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "tonk-bus-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    {
        server::test::RedisProcess redis(folder);
        if (!redis.start()) {
            state.SkipWithError("redis-server did not start");
            return;
        }
        server::bus::BusOptions options;
        options.address = server::bus::parseBusAddress(redis.url()).address;
        // The nodes' loops are the bus threads themselves here: only the bus is measured.
        const NodeBus::Post inline_ = [](NodeBus::Task task) { task(); };
        const NodeBus::Log quiet = [](const std::string&) {};
        NodeBus a(options, inline_, quiet);
        NodeBus b(options, inline_, quiet);
        std::mutex mutex;
        std::condition_variable arrived;
        int received = 0;
        a.onPush([&](const std::string&, const std::string&, const nlohmann::json&) {
            std::lock_guard<std::mutex> lock(mutex);
            ++received;
            arrived.notify_all();
        });
        a.start();
        b.start();
        const auto ready = Clock::now() + std::chrono::seconds(10);
        while ((!a.reachable() || !b.reachable()) && Clock::now() < ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        a.announce("p1");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));

        const nlohmann::json data = {
            {"userName", "Bea"}, {"pp", "3"}, {"s", "17"}, {"_id", "0123456789abcdef01234567"}};
        std::vector<double> micros;
        for (auto _ : state) {
            const auto sent = Clock::now();
            const int before = received;
            b.push("p1", "addBuddyReq", data, nullptr);
            std::unique_lock<std::mutex> lock(mutex);
            if (!arrived.wait_for(lock, std::chrono::seconds(2), [&] { return received > before; })) {
                state.SkipWithError("a push did not arrive");
                break;
            }
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
        }
        if (!micros.empty()) {
            std::sort(micros.begin(), micros.end());
            state.counters["p50_us"] = micros[micros.size() / 2];
            state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
        }
        a.stop();
        b.stop();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_CrossNodePush)->Iterations(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
