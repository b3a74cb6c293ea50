// What an operator watches, on either engine: /metrics in the Prometheus text format (every line
// well formed, each family typed, counters that move with the requests, a stranger's made-up
// codes folded into one series), /healthz and /readyz (which fails, with a reason, once the
// database cannot be reached, and on PostgreSQL comes back with the server), and the JSON log
// lines (each one an object, with the player it concerns, and no secret of the settings, of a
// request or of the database's address in any of them).
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "engine/main_queue.h"
#include "server/log_line.h"
#include "tests/server/local_server.h"
#include "tests/server/raw_http.h"
#include "tests/server/socket_player.h"
#include "tests/server/store_backends.h"

namespace server::test {
namespace {

struct Scrape {
    std::map<std::string, std::string> types;  // family -> counter, gauge, histogram
    std::map<std::string, double> samples;     // name{labels} -> value
    std::vector<std::string> malformed;
};

Scrape scrape(uint16_t port) {
    const RawHttpReply reply = rawGet(port, "/metrics");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.header("content-type").rfind("text/plain; version=0.0.4", 0), 0u) << reply.header("content-type");
    static const std::regex sample(R"(([a-z_]+(\{[a-z_]+="[^"\\]*"(,[a-z_]+="[^"\\]*")*\})?) (-?[0-9.e+-]+|\+Inf))");
    static const std::regex type(R"(# TYPE ([a-z_]+) (counter|gauge|histogram))");
    Scrape out;
    std::istringstream lines(reply.body);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, type)) out.types[m[1]] = m[2];
        else if (std::regex_match(line, m, sample)) out.samples[m[1]] = std::stod(m[4]);
        else if (line.rfind("# HELP ", 0) != 0) out.malformed.push_back(line);
    }
    return out;
}

double sampleOr0(const Scrape& s, const std::string& key) {
    auto it = s.samples.find(key);
    return it == s.samples.end() ? 0 : it->second;
}

// Standard error, captured while it lives (the server writes its log there).
class CapturedLog {
public:
    CapturedLog() : previous_(std::cerr.rdbuf(text_.rdbuf())) {}
    ~CapturedLog() { std::cerr.rdbuf(previous_); }
    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* previous_;
};

// The server's database on the engine of the case. On PostgreSQL a server of the test's own, as
// the readiness case stops it, reached with a password (trust lets any through) that no log line
// or answer may show.
class Operating : public testing::TestWithParam<Backend> {
protected:
    static constexpr const char* kPassword = "database-password-that-must-stay-secret";

    static std::string withPassword(const std::string& uri) {
        const std::string user = "postgresql://tonk@";
        EXPECT_EQ(uri.rfind(user, 0), 0u) << uri;
        return "postgresql://tonk:" + std::string(kPassword) + "@" + uri.substr(user.size());
    }
    // The database out of reach of every new connection.
    void cutDatabase() {
        if (postgres) postgres->stop();
        else
            for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(database + suffix);
    }

    std::unique_ptr<PostgresServer> postgres =
        GetParam() == Backend::Postgres ? std::make_unique<PostgresServer>() : nullptr;
    TempDir dir;
    const std::string database = postgres ? withPassword(postgres->freshDatabase()) : dir.file("players.db");
};

TEST_P(Operating, MetricsAreWellFormedTypedAndMoveWithRequests) {
    LocalServer server(nullptr, database);
    const Scrape before = scrape(server.port());
    EXPECT_TRUE(before.malformed.empty()) << before.malformed.front();
    for (const auto& [family, type] : std::map<std::string, std::string>{{"tonk_connections", "gauge"},
                                                                         {"tonk_players_online", "gauge"},
                                                                         {"tonk_tables", "gauge"},
                                                                         {"tonk_commit_duration_seconds", "histogram"},
                                                                         {"tonk_refusals_total", "counter"},
                                                                         {"tonk_errors_total", "counter"}})
        EXPECT_EQ(before.types.count(family) ? before.types.at(family) : "missing", type) << family;
    EXPECT_EQ(sampleOr0(before, "tonk_connections"), 1);  // the scrape itself

    engine::MainQueue queue;
    SocketPlayer ann(queue, server.port());
    ann.login("fid-ann", "Ann");
    const json refused = ann.ask("noSuchCode", {});
    EXPECT_EQ(refused["status"], "error");
    // A game that writes something: a private table.
    ann.ask("MPR", {{"bv", 10}, {"ms", 2}, {"mode", "normal"}, {"manaa", 51}, {"gameType", "freePlay"}, {"isdrink", 0}},
            "GT");

    Scrape after;
    // The players online and the tables are published every second.
    ASSERT_TRUE(pumpUntil(
        queue,
        [&] {
            after = scrape(server.port());
            return sampleOr0(after, "tonk_players_online") == 1;
        },
        std::chrono::seconds(10)));
    EXPECT_TRUE(after.malformed.empty()) << after.malformed.front();
    EXPECT_EQ(after.types["tonk_request_duration_seconds"], "histogram");
    EXPECT_EQ(sampleOr0(after, R"(tonk_request_duration_seconds_count{code="GL"})"), 1);
    EXPECT_EQ(sampleOr0(after, R"(tonk_request_duration_seconds_bucket{code="GL",le="+Inf"})"), 1);
    EXPECT_EQ(sampleOr0(after, R"(tonk_request_duration_seconds_count{code="unknown"})"), 1);
    EXPECT_FALSE(after.samples.count(R"(tonk_request_duration_seconds_count{code="noSuchCode"})"));
    EXPECT_EQ(sampleOr0(after, "tonk_refusals_total"), sampleOr0(before, "tonk_refusals_total") + 1);
    EXPECT_EQ(sampleOr0(after, R"(tonk_tables{state="waiting"})"), 1);
    EXPECT_GE(sampleOr0(after, "tonk_commit_duration_seconds_count"), 1);
    EXPECT_EQ(sampleOr0(after, "tonk_connections"), 2);  // Ann and the scrape
}

// The probe's connection is the server's kind: an SQLite file opened read-only (gone once the
// file is), or a new PostgreSQL session (refused while the server is down, taken again after).
TEST_P(Operating, ReadinessFailsWithAReasonOnceTheDatabaseCannotBeReached) {
    auto readyzWithin10s = [](uint16_t port, int status) {
        RawHttpReply reply;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            reply = rawGet(port, "/readyz");
            if (reply.status == status) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return reply;
    };
    std::string captured;
    {
        CapturedLog log;
        LocalServer server(nullptr, database);
        EXPECT_EQ(rawGet(server.port(), "/healthz").status, 200);
        const RawHttpReply ready = rawGet(server.port(), "/readyz");
        EXPECT_EQ(ready.status, 200) << ready.body;
        cutDatabase();
        const RawHttpReply unready = readyzWithin10s(server.port(), 503);
        EXPECT_EQ(unready.status, 503);
        EXPECT_EQ(unready.body, "not ready: the database cannot be reached\n");
        // The reason names no file nor server: a stranger learns nothing of the machine.
        EXPECT_EQ(unready.body.find(database), std::string::npos);
        EXPECT_EQ(rawGet(server.port(), "/healthz").status, 200);
        if (postgres) {
            postgres->start();
            const RawHttpReply back = readyzWithin10s(server.port(), 200);
            EXPECT_EQ(back.status, 200) << back.body;
        }
        captured = log.text();
    }
    // The change was logged, with the database's own error but never its password.
    EXPECT_NE(captured.find("not ready: the database cannot be reached ("), std::string::npos) << captured;
    EXPECT_EQ(captured.find(kPassword), std::string::npos) << captured;
}

TEST(LogLineFormat, PlainTextOrOneJsonObject) {
    const LogEntry entry(LogLevel::Warning, "table t1: a bot's move was refused (\"x\")", "p1", "t1");
    EXPECT_EQ(formatLogLine(entry, LogFormat::Plain, 1767225600123), "2026-01-01 00:00:00 " + entry.message);
    const json line = json::parse(formatLogLine(entry, LogFormat::Json, 1767225600123));
    EXPECT_EQ(line, json({{"time", "2026-01-01T00:00:00.123Z"},
                          {"level", "warning"},
                          {"message", entry.message},
                          {"player", "p1"},
                          {"table", "t1"}}));
    // Without ids, no empty fields; a broken character of a client's text stays one valid line.
    const json bare = json::parse(formatLogLine(LogEntry("cut \xE2\x82"), LogFormat::Json, 0));
    EXPECT_FALSE(bare.contains("player"));
    EXPECT_FALSE(bare.contains("table"));
    EXPECT_EQ(bare["level"], "info");
}

TEST_P(Operating, JsonLogLinesParseNameThePlayerAndHoldNoSecret) {
    const std::string token = "purchase-token-that-must-stay-secret";
    std::string key;
    std::string vector;
    std::string annId;
    std::string captured;
    {
        CapturedLog log;
        setLogFormat(LogFormat::Json);
        {
            LocalServer server(
                [&](ServerSettings& s) {
                    s.economy.storePublicKeyFile = "/nowhere/public_key.txt";  // every purchase refused, and logged
                },
                database);
            key = server.settings().EncKeyString;
            vector = server.settings().EncIvString;
            engine::MainQueue queue;
            SocketPlayer ann(queue, server.port());
            annId = ann.login("fid-ann", "Ann");
            const json purchase = {{"originalJson", json({{"purchaseToken", token}, {"orderId", "GPA.1"}}).dump()},
                                   {"signature", "c2lnbmF0dXJl"},
                                   {"orderId", "GPA.1"}};
            EXPECT_EQ(ann.ask("HP", {{"Purchase", purchase}})["status"], "error");
        }
        setLogFormat(LogFormat::Plain);
        captured = log.text();
    }
    ASSERT_FALSE(key.empty());
    std::istringstream lines(captured);
    int named = 0;
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        ++count;
        json parsed;
        ASSERT_NO_THROW(parsed = json::parse(line)) << line;
        ASSERT_TRUE(parsed.is_object()) << line;
        EXPECT_TRUE(parsed.contains("time") && parsed.contains("level") && parsed.contains("message")) << line;
        if (parsed.value("player", "") == annId) ++named;
        for (const std::string& secret : {token, key, vector, std::string("c2lnbmF0dXJl"), std::string(kPassword)})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    EXPECT_GE(count, 2);
    EXPECT_EQ(named, 1) << captured;
}

TONK_ON_BOTH_BACKENDS(Operating);

}  // namespace
}  // namespace server::test
