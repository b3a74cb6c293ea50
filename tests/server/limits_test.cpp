// tonk-server as its own process against one connection, or one address, that misbehaves on
// purpose, with small limits from its settings: a flood of pipelined requests, a client that never
// reads, more connections than allowed, a burst of junk for the log. Each costs the server a
// bounded amount of memory, descriptors and log, and an honest player is served meanwhile.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "engine/main_queue.h"
#include "server/store/player_store.h"
#include "tests/server/node_scene.h"
#include "tests/server/raw_web_socket.h"
#include "tests/server/server_process.h"
#include "tests/server/socket_player.h"
#include "tests/server/temp_dir.h"

namespace server::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Far above what the server needs with the limits (tens of MB under the sanitizers), far below
// what an unbounded queue reaches in the same seconds. The sanitizer's quarantine of freed memory
// (256 MB unless told) would fill with the flood's garbage and hide the difference, so it is kept
// small; the option means nothing to a build without it.
constexpr long kMemoryGrowthKiB = 100 * 1024;
std::vector<std::string> serverEnvironment() {
    const char* options = std::getenv("ASAN_OPTIONS");
    return {std::string("ASAN_OPTIONS=") + (options && *options ? std::string(options) + ":" : "") +
            "quarantine_size_mb=8"};
}
// An answer to an honest player, with a flood running beside it on a loaded 2-core machine.
constexpr auto kServedWithin = 1s;

class LimitsTest : public ::testing::Test {
protected:
    // The shipped settings with these changed.
    void start(const nlohmann::json& changes) {
        std::ifstream shipped(sourceDir() + "/server/settings.default.json");
        nlohmann::json settings = nlohmann::json::parse(shipped);
        settings["host"] = "127.0.0.1";
        settings.update(changes);
        std::ofstream(dir_.file("server.json")) << settings.dump();
        server_ =
            std::make_unique<ServerProcess>(std::vector<std::string>{"--settings", dir_.file("server.json"), "--db",
                                                                     dir_.file("players.db"), "--port", "0"},
                                            dir_.file("server.log"), serverEnvironment());
        ASSERT_TRUE(server_->started()) << server_->log();
        baselineKiB_ = server_->residentKiB();
    }
    void TearDown() override { dir_.keepIfFailed(); }
    // Players enough for a full leaderboard, so that each "LB" costs the game thread, and its
    // answer the connection, what they cost on a real server.
    void seedPlayers(int count) {
        store::PlayerStore players(dir_.file("players.db"));
        for (int i = 0; i < count; ++i)
            players.loginOrCreate({"seed" + std::to_string(i), "Seed " + std::to_string(i), "", "1", 1000 + i, 0});
    }

    // How long the player waits for the answer to one request (10 s when none comes).
    static Clock::duration timeToAnswer(SocketPlayer& player, const std::string& en, const nlohmann::json& data,
                                        nlohmann::json* answer = nullptr) {
        const auto asked = Clock::now();
        const nlohmann::json reply = player.ask(en, data);
        const Clock::duration waited = Clock::now() - asked;
        EXPECT_TRUE(reply.is_object() && reply.value("status", "") == "success") << en << ": " << reply.dump();
        if (answer) *answer = reply;
        return waited;
    }
    // An honest player logs in and asks for its profile and the leaderboard, again and again
    // until `until`; the slowest answer.
    Clock::duration servedMeanwhile(Deadline until, const std::string& fid) {
        engine::MainQueue queue;
        SocketPlayer player(queue, server_->port());
        EXPECT_TRUE(player.opened) << player.error;
        if (!player.opened) return 10s;
        nlohmann::json login;
        Clock::duration worst = timeToAnswer(player, "GL", {{"fid", fid}, {"un", fid}, {"ult", "FB"}}, &login);
        const std::string id = login.is_object() && login["data"].is_object() ? login["data"].value("_id", "") : "";
        do {
            worst = std::max(worst, timeToAnswer(player, "MP", {{"uid", id}}));
            worst = std::max(worst, timeToAnswer(player, "LB", {{"type", "global"}}));
            peakKiB_ = std::max(peakKiB_, server_->residentKiB());
        } while (Clock::now() < until);
        return worst;
    }
    // Waits up to 5 s for the log to show `text` `times` times.
    bool logShows(const std::string& text, int times = 1) {
        const auto deadline = Clock::now() + 5s;
        do {
            const std::string log = server_->log();
            int found = 0;
            for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++found;
            if (found >= times) return true;
            std::this_thread::sleep_for(20ms);
        } while (Clock::now() < deadline);
        return false;
    }
    static std::string login(const std::string& fid) {
        return RawWebSocket::request("GL", {{"fid", fid}, {"un", fid}, {"ult", "FB"}});
    }
    // Requests back to back: the leaderboard and heartbeats, `count` of them.
    static std::string burst(int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += i % 2 ? RawWebSocket::event("hb", nlohmann::json::object())
                         : RawWebSocket::request("LB", {{"type", "global"}});
        return out;
    }
    static long kib(long bytes) { return bytes / 1024; }

    TempDir dir_;
    std::unique_ptr<ServerProcess> server_;
    long baselineKiB_ = 0;
    long peakKiB_ = 0;
};

TEST_F(LimitsTest, ARequestFloodCostsAFixedAmountAndOthersAreServedMeanwhile) {
    seedPlayers(100);
    ASSERT_NO_FATAL_FAILURE(start({{"maxRequestsInFlight", 4}}));
    RawWebSocket flood(server_->port());
    ASSERT_TRUE(flood.open() && flood.join());
    const std::string requests = burst(1000);
    const auto floodEnds = Clock::now() + 4s;
    std::atomic<long> sent{0};
    // The flood reads what it is sent (a client that does not is dropped, see below), so only
    // the requests in flight hold it back.
    std::jthread reader([&] { flood.discardUntil(floodEnds + 500ms); });
    std::jthread writer([&] {
        flood.sendAll(login("flood"), floodEnds);
        while (Clock::now() < floodEnds && flood.sendAll(requests, floodEnds)) sent += 1000;
    });
    std::this_thread::sleep_for(300ms);  // the flood under way
    const Clock::duration worst = servedMeanwhile(floodEnds, "honest");
    writer.join();
    reader.join();

    EXPECT_GE(sent.load(), 2000) << "the flood did not get going";
    EXPECT_LT(worst, kServedWithin) << "slowest answer "
                                    << std::chrono::duration_cast<std::chrono::milliseconds>(worst).count() << " ms";
    EXPECT_LT(peakKiB_ - baselineKiB_, kMemoryGrowthKiB) << "from " << baselineKiB_ << " KiB to " << peakKiB_;
    std::cout << "flood: " << sent.load() << " requests sent, resident " << baselineKiB_ << " -> " << peakKiB_
              << " KiB, slowest answer " << std::chrono::duration_cast<std::chrono::milliseconds>(worst).count()
              << " ms" << std::endl;
    EXPECT_TRUE(server_->terminate(5s)) << "SIGTERM right after the flood did not stop the server within 5 s";
}

TEST_F(LimitsTest, AClientThatNeverReadsIsDroppedOnceItsRepliesPassTheCap) {
    // Before the server's queue grows, the replies fill the kernel's buffers (megabytes on
    // loopback); answers of an empty leaderboard are so short that a slow server would not fill
    // them within the time given.
    seedPlayers(100);
    ASSERT_NO_FATAL_FAILURE(start({{"maxWriteQueueBytes", 64 * 1024}}));
    RawWebSocket silent(server_->port());
    ASSERT_TRUE(silent.open() && silent.join());
    const std::string requests = burst(1000);
    const auto giveUp = Clock::now() + 20s;
    silent.sendAll(login("silent"), giveUp);
    // It never reads: the replies fill the socket's buffers, then the server's queue.
    bool dropped = false;
    while (!dropped && Clock::now() < giveUp) {
        if (!silent.sendAll(requests, std::min(giveUp, Clock::now() + 1s))) std::this_thread::sleep_for(50ms);
        peakKiB_ = std::max(peakKiB_, server_->residentKiB());
        dropped = server_->log().find("not reading") != std::string::npos;
    }
    ASSERT_TRUE(dropped) << server_->log();
    EXPECT_TRUE(silent.closedByServer(5s));
    EXPECT_LT(peakKiB_ - baselineKiB_, kMemoryGrowthKiB) << "from " << baselineKiB_ << " KiB to " << peakKiB_;
    EXPECT_LT(servedMeanwhile(Clock::now(), "honest"), kServedWithin);
    // Told once, however many replies it left behind.
    const std::string log = server_->log();
    EXPECT_EQ(log.find("not reading"), log.rfind("not reading")) << log;
}

TEST_F(LimitsTest, ConnectionsBeyondTheLimitsAreClosedAtOnceAndOtherAddressesStillPlay) {
    ASSERT_NO_FATAL_FAILURE(start({{"maxConnectionsPerAddress", 3}, {"maxConnections", 6}}));
    const uint16_t port = server_->port();
    // A connection that never sends a request holds a place as much as a WebSocket does.
    const int idle = connectFrom(port, "127.0.0.1");
    ASSERT_GE(idle, 0);
    RawWebSocket first(port), second(port);
    EXPECT_TRUE(first.open() && first.join());
    EXPECT_TRUE(second.open() && second.join());
    RawWebSocket overAddress(port);
    EXPECT_FALSE(overAddress.open()) << "a fourth connection from 127.0.0.1 was served";

    // Another address is still welcome, and plays.
    RawWebSocket elsewhere(port, "127.0.0.2");
    ASSERT_TRUE(elsewhere.open() && elsewhere.join());
    ASSERT_TRUE(elsewhere.sendAll(login("elsewhere"), Clock::now() + 5s));
    const auto reply = elsewhere.readText(5s);
    ASSERT_TRUE(reply.has_value());
    EXPECT_NE(reply->find(R"("en":"GL")"), std::string::npos) << *reply;
    EXPECT_NE(reply->find(R"("status":"success")"), std::string::npos) << *reply;

    // Six in all: the seventh is refused whatever its address.
    RawWebSocket fifth(port, "127.0.0.2"), sixth(port, "127.0.0.3");
    EXPECT_TRUE(fifth.open());
    EXPECT_TRUE(sixth.open());
    RawWebSocket overTotal(port, "127.0.0.4");
    EXPECT_FALSE(overTotal.open()) << "a seventh connection was served";

    // A place given back is taken again.
    ::close(idle);
    bool servedAgain = false;
    for (const auto deadline = Clock::now() + 5s; !servedAgain && Clock::now() < deadline;) {
        RawWebSocket later(port, "127.0.0.4");
        servedAgain = later.open();
        if (!servedAgain) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(servedAgain);
    EXPECT_TRUE(logShows("its address holds its limit of 3 connections"));
    EXPECT_TRUE(logShows("the server holds its limit of 6 connections"));
}

TEST_F(LimitsTest, ABurstOfJunkWritesABoundedNumberOfShortLines) {
    constexpr int kLinesPerSecond = 3;
    ASSERT_NO_FATAL_FAILURE(start({{"logLinesPerSecond", kLinesPerSecond}}));
    RawWebSocket junk(server_->port());
    ASSERT_TRUE(junk.open() && junk.join());
    const std::string longName(2000, 'x');
    // Unknown events (the game's log) and packets no client sends (the network's log).
    struct Kind {
        std::string frame;
        std::string logged;
    };
    const Kind kinds[] = {
        {RawWebSocket::event(longName, nlohmann::json::object()), "ignored socket event"},
        {RawWebSocket::frame("9" + longName), "unknown packet type"},
    };
    const auto started = Clock::now();
    constexpr int kBurst = 2000;
    for (const Kind& kind : kinds) {
        std::string frames;
        for (int i = 0; i < kBurst; ++i) frames += kind.frame;
        ASSERT_TRUE(junk.sendAll(frames, Clock::now() + 20s));
    }
    // The server has read it all once it answers a request sent after it.
    ASSERT_TRUE(junk.sendAll(RawWebSocket::event("hb", nlohmann::json::object()), Clock::now() + 5s));
    std::optional<std::string> answer;
    while ((answer = junk.readText(20s)) && answer->find("hb") == std::string::npos) {}
    ASSERT_TRUE(answer.has_value()) << "no answer after the junk";
    // After a second, one more of each brings the count of what was held back, each from the
    // thread that logs its kind.
    std::this_thread::sleep_for(1100ms);
    for (const Kind& kind : kinds) ASSERT_TRUE(junk.sendAll(kind.frame, Clock::now() + 5s));
    ASSERT_TRUE(logShows("more lines suppressed", std::size(kinds))) << server_->log();
    std::this_thread::sleep_for(200ms);
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    std::istringstream log(server_->log());
    int suppressed = 0;
    std::map<std::string, int> lines;
    for (std::string line; std::getline(log, line);) {
        EXPECT_LT(line.size(), 200u) << line.substr(0, 200);
        for (const Kind& kind : kinds)
            if (line.find(kind.logged) != std::string::npos) ++lines[kind.logged];
        if (line.find("more lines suppressed") != std::string::npos) ++suppressed;
    }
    for (const Kind& kind : kinds) {
        EXPECT_GE(lines[kind.logged], 1) << kind.logged << " never logged:\n" << server_->log();
        EXPECT_LE(lines[kind.logged], kLinesPerSecond * (seconds + 2)) << kind.logged;
    }
    EXPECT_GE(suppressed, 2) << server_->log();
}

}  // namespace
}  // namespace server::test
