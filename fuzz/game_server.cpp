// tonk-server's request handling on its game thread, with a clock moved by hand. Every input
// starts from the same scene: four connections, the first two logged in and seated together at
// a private table, the third logged in at no table. Then one step per line:
//   <n>EN {json}   request "EN" from connection n (0-3; no digit: 0) with that data
//   <n>#event json the socket event itself (not "req"), with those arguments
//   <n>!  <n>+     connection n drops / connects again (logged out until it sends "GL")
//   ~S             the clock moves S seconds, at most a minute (bots, seat holds, turns,
//                  maintenance checks: the longest timer is shorter than that)
// In the data, $T and $C stand for the last table id and join code the server named, $P0-$P3 for
// the players' ids, so requests can reach real tables and players.
// Every message must be a well-formed envelope that serialises; a handler that fails with an
// unexpected exception or a store error (logged by the server) counts as a finding.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_lines.h"
#include "server/economy/economy_store.h"
#include "server/game/game_server.h"
#include "server/game/table_store.h"
#include "tests/server/manual_scheduler.h"

namespace {

using fuzz::dataOf;
using fuzz::isUtf8;
using nlohmann::json;
using server::game::GameServer;

constexpr std::array<const char*, 4> kSids = {"s0", "s1", "s2", "s3"};
constexpr double kLongestStep = 60;

struct Names {
    std::array<std::string, 4> players;
    std::string table;
    std::string code;
};

// Checks every message and remembers the ids the server hands out.
class CheckingOutbox final : public server::game::Outbox {
public:
    explicit CheckingOutbox(Names& names) : names_(names) {}
    void hangUp(const std::string& sid) override {
        FUZZ_CHECK(std::find(kSids.begin(), kSids.end(), sid) != kSids.end());
    }
    void emit(const std::string& sid, const std::string& event, const json& payload) override {
        (void)payload.dump();  // throws on text that is not UTF-8
        FUZZ_CHECK(std::find(kSids.begin(), kSids.end(), sid) != kSids.end());
        if (event == "hb") return;
        FUZZ_CHECK(event == "res");
        FUZZ_CHECK(payload.is_object() && payload.contains("en") && payload["en"].is_string());
        FUZZ_CHECK(payload.contains("status") && payload.contains("message") && payload.contains("data"));
        const std::string& status = payload["status"].get_ref<const std::string&>();
        FUZZ_CHECK(status == "success" || status == "error");
        FUZZ_CHECK(payload["message"].is_string());
        FUZZ_CHECK(payload["data"].is_object() || payload["data"].is_array());
        const json& data = payload["data"];
        const std::string& en = payload["en"].get_ref<const std::string&>();
        if (status != "success") return;
        if (en == "GL" && data.contains("_id") && data["_id"].is_string()) names_.players[sid[1] - '0'] = data["_id"];
        if (en == "GT" && data.contains("_id") && data["_id"].is_string()) {
            names_.table = data["_id"];
            if (data.contains("joinCode") && data["joinCode"].is_string() && data["joinCode"] != "")
                names_.code = data["joinCode"];
        }
    }

private:
    Names& names_;
};

server::ServerSettings fuzzSettings() {
    server::ServerSettings s;
    s.isEncrypt = false;
    s.EncKeyString = "0123456789abcdef0123456789abcdef";
    s.EncIvString = "fedcba9876543210";
    s.botWaitSeconds = 2;
    s.seatHoldSeconds = 5;
    s.config = {{"AV", "0"}, {"IV", "0"}};
    s.shuffleSeed = 1;  // the same deals every time an input runs
    return s;
}

std::string substitute(std::string text, const Names& names) {
    auto replaceAll = [&](std::string_view token, const std::string& value) {
        for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
            text.replace(at, token.size(), value);
    };
    for (size_t i = 0; i < names.players.size(); ++i) replaceAll("$P" + std::to_string(i), names.players[i]);
    replaceAll("$T", names.table);
    replaceAll("$C", names.code);
    return text;
}

// One in-memory store for the whole run, emptied before every input: its schema stays, so SQLite
// keeps what it compiled (opening and migrating a new one, or copying an empty one over it, would
// cost more than the input itself). The rows go and the AUTOINCREMENT counters start again, so an
// input replays alone as it ran in the run.
server::store::PlayerStore& freshStore() {
    static server::store::PlayerStore store(":memory:");
    static const std::vector<std::string> emptying = [] {
        // The other stores create their tables on first use; make them part of the schema.
        server::social::ChatStore chat(store.database());
        server::social::MaintenanceStore maintenance(store.database());
        server::economy::EconomyStore economy(store.database());
        server::game::TableStore tables(store.database());
        std::vector<std::string> statements;
        server::store::Statement names = store.database().prepare(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
        while (names.step()) statements.push_back("DELETE FROM \"" + names.text(0) + "\"");
        FUZZ_CHECK(!statements.empty());
        statements.push_back("DELETE FROM sqlite_sequence");
        return statements;
    }();
    server::store::Database& db = store.database();
    server::store::Transaction tx(db);
    db.exec("PRAGMA defer_foreign_keys = ON");  // the rows go in any order
    for (const std::string& statement : emptying) db.prepare(statement).run();
    tx.commit();
    return store;
}

struct World {
    Names names;
    CheckingOutbox outbox{names};
    server::ServerSettings settings = fuzzSettings();
    server::store::PlayerStore& store = freshStore();
    server::test::ManualScheduler clock;
    GameServer game{settings, store, outbox, clock, [](const std::string& line) {
                        const bool unexpected = line.rfind("failed \"", 0) == 0 || line.rfind("store error", 0) == 0;
                        if (unexpected) std::fprintf(stderr, "server log: %s\n", line.c_str());
                        FUZZ_CHECK(!unexpected);
                    }};

    void request(int who, const std::string& en, const json& data) {
        game.onEvent(kSids[who], "req", json::array({{{"en", en}, {"data", data}}}));
    }

    World() {
        for (const char* sid : kSids) game.onConnect(sid, "127.0.0.1");
        for (int who = 0; who < 3; ++who)
            request(who, "GL",
                    {{"fid", "fuzz-" + std::to_string(who)},
                     {"un", "P" + std::to_string(who)},
                     {"email", ""},
                     {"ult", "FB"}});
        const json terms = {{"bv", 10},    {"ms", 2}, {"mode", "normal"}, {"manaa", 51}, {"gameType", "freePlay"},
                            {"isdrink", 0}};
        request(0, "MPR", terms);
        request(1, "JPR", {{"joinCode", names.code}});
        FUZZ_CHECK(!names.code.empty() && game.tables().size() == 1);
        clock.advance(1);
    }

    void step(std::string_view line) {
        int who = 0;
        if (!line.empty() && line[0] >= '0' && line[0] <= '3') {
            who = line[0] - '0';
            line.remove_prefix(1);
        }
        if (line.empty()) return;
        switch (line[0]) {
            case '~': {
                double seconds = std::atof(std::string(line.substr(1)).c_str());
                if (!(seconds >= 0)) seconds = 0;
                clock.advance(std::min(seconds, kLongestStep));
                return;
            }
            case '!': game.onDisconnect(kSids[who]); return;
            case '+': game.onConnect(kSids[who], "127.0.0.1"); return;
            case '#': {
                const auto space = line.find(' ');
                const std::string event(line.substr(1, space == std::string_view::npos ? line.npos : space - 1));
                const std::string rest =
                    space == std::string_view::npos ? "" : substitute(std::string(line.substr(space + 1)), names);
                if (!isUtf8(event)) return;
                game.onEvent(kSids[who], event, dataOf(rest));
                return;
            }
            default: {
                const auto space = line.find(' ');
                const std::string en(line.substr(0, space));
                const std::string rest =
                    space == std::string_view::npos ? "{}" : substitute(std::string(line.substr(space + 1)), names);
                if (!isUtf8(en)) return;
                request(who, en, dataOf(rest));
            }
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    World world;
    std::string_view input(reinterpret_cast<const char*>(bytes), size);
    while (!input.empty()) {
        const auto end = input.find('\n');
        world.step(input.substr(0, end));
        input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
    }
    // Every timer still armed runs once more (with what it arms for no later than the last of them).
    // Not longer: an hour of the clock plays game after game at the table, hundreds of turns, and
    // the fuzzer would manage a few inputs a second; a `~` line plays on when an input wants it.
    world.clock.advance(std::min(world.clock.lastDue() - world.clock.now(), kLongestStep));
    return 0;
}
