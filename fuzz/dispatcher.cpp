// The client's dispatcher with the whole client around it: the headless test app (every screen, a
// virtual clock, a scripted server) signed in and seated mid-round, so every case a screen
// registered (lobby, table, results, gift store, social) runs against the screens it drives.
// Every input starts from the same rejoin snapshot of one table (the local player's turn, a spread
// on the table, an open pile); then one step per line:
//   CODE json   the server's "success" reply with that code and data
//   !CODE text  an "error" reply with that message
//   @N json     the reply of the N-th registered code (alphabetical, N modulo their count), so a
//               case added later is reached without anyone listing it here
//   #json       a "res" payload as it is, envelope or not
//   *X Y        a tap at canvas pixel (X, Y)
//   ~S          S seconds pass (at most 30), in frames of 0.5 s
//   -           the connection drops; the client's reconnection and login follow
// Data whose JSON does not parse goes out as a string (null if not even UTF-8). A frame runs after
// every step, so whatever a reply changed is drawn too.
//
// One client serves the whole run (building one costs more than a thousand inputs), so an input
// meets the timers and screens earlier inputs left behind; at its start the message boxes they
// left open close and the snapshot puts the table itself back, and an input that dropped the
// connection ends only once the client has logged in again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/preferences.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_lines.h"
#include "screens/alert_ui.h"
#include "net/dispatcher.h"
#include "state/gs.h"
#include "tests/support/headless_app.h"

namespace {

using fuzz::dataOf;
using fuzz::isUtf8;
using nlohmann::json;

constexpr double kLongestStep = 30;
constexpr double kStepSeconds = 0.5;

json playerInfo(const std::string& id, int si) {
    return {{"_id", id}, {"un", "Player " + id}, {"si", si}, {"chips", 1000}, {"pp", "3"}, {"s", "p"}};
}

// A chips table of three seats in its round: the local player holds fifteen cards and has the turn.
json tableSnapshot() {
    json pi = json::array();
    pi.push_back({{"ui", playerInfo("me", 0)},
                  {"s", "p"},
                  {"si", 0},
                  {"drink", ""},
                  {"isdrink", 1},
                  {"cards",
                   {"1-l-2", "1-k-9", "2-c-4", "1-f-13", "1-l-7", "2-k-1", "1-c-11", "2-f-5", "1-l-12", "2-l-3",
                    "1-k-4", "2-c-8", "1-f-6", "1-j-1", "2-k-4"}},
                  {"hit", json::array()},
                  {"manna_points", 0}});
    for (int si : {1, 2})
        pi.push_back({{"ui", playerInfo("p" + std::to_string(si), si)},
                      {"s", "p"},
                      {"si", si},
                      {"drink", ""},
                      {"isdrink", 1},
                      {"cards", std::vector<std::string>(14, "hidden")},
                      {"hit", json::array()}});
    return {{"gameType", "chipsPlay"},
            {"_id", "t1"},
            {"manaa", 51},
            {"_ip", 0},
            {"ms", 3},
            {"bv", 20},
            {"pv", 60},
            {"joinCode", ""},
            {"mode", "normal"},
            {"pi", pi},
            {"tst", "RoundStarted"},
            {"tos", 0},
            {"Timer", 20},
            {"thc", {"1-c-1", "2-f-9"}},
            {"hitCards", {{"1-f-10", "1-f-11", "1-f-12"}}}};
}

class Client {
public:
    Client() : app_(support::HeadlessApp::directToScriptedServer()) {
        engine::Log::setSink([](engine::LogLevel, std::string_view) {});  // the fuzzer's own output stays readable
        app_.renderer().setRecording(false);  // frames are drawn in full; nobody reads them back
        // A returning player: after a lost connection the client logs in again by itself.
        auto& prefs = engine::Preferences::instance();
        prefs.setString("_un", "Me");
        prefs.setString("_email", "me@example.com");
        prefs.setString("_fid", "f1");
        GS::Inst->player.session = GameSession::FB;
        signIn();
        codes_ = Dispatcher::Inst->caseCodes();
        FUZZ_CHECK(!codes_.empty());
    }

    void startInput() {
        closeBoxes();
        app_.server().clearEmitted();
        respond("GT", tableSnapshot());
        app_.frame();
    }

    void step(std::string_view line) {
        if (line.empty()) return;
        const auto space = line.find(' ');
        const std::string_view head = line.substr(0, space);
        const std::string_view rest = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
        switch (line[0]) {
            case '!': {
                const std::string code(head.substr(1)), message(rest);
                if (isUtf8(code) && isUtf8(message)) respond(code, json::object(), "error", message);
                break;
            }
            case '@':
                respond(codes_[std::strtoul(std::string(head.substr(1)).c_str(), nullptr, 10) % codes_.size()],
                        dataOf(rest));
                break;
            case '#': app_.server().push("res", dataOf(line.substr(1))); break;
            case '*': {
                float x = 0, y = 0;
                if (std::sscanf(std::string(line.substr(1)).c_str(), "%f %f", &x, &y) == 2) app_.tap({x, y});
                break;
            }
            case '~': {
                double seconds = std::atof(std::string(line.substr(1)).c_str());
                if (!(seconds >= 0)) seconds = 0;
                skip(std::min(seconds, kLongestStep));
                break;
            }
            case '-': app_.server().drop(); break;
            default: {
                const std::string code(head);
                if (isUtf8(code)) respond(code, rest.empty() ? json::object() : dataOf(rest));
            }
        }
        app_.frame();
    }

    // After a dropped connection the client must come back and log in again; it does so within
    // the input that dropped it, so the next input starts signed in like every other.
    void finishInput() {
        if (!app_.server().clientConnected() || GS::Inst->player.currentState == UIState::Login) signIn();
    }

private:
    // Message boxes an earlier input left open close, as a player taps them away: nobody taps
    // them in a run, and a run of error replies would pile up hundreds (each box is a dozen nodes
    // that every later frame walks and draws).
    void closeBoxes() {
        std::vector<std::shared_ptr<AlertUI>> boxes;
        std::function<void(const engine::NodePtr&)> look = [&](const engine::NodePtr& node) {
            if (auto box = std::dynamic_pointer_cast<AlertUI>(node)) boxes.push_back(box);
            for (size_t i = 0; i < node->childCount(); ++i) look(node->children()[i]);
        };
        look(app_.scene().root());
        for (auto& box : boxes) box->CloseScreen();
    }

    // Time passes in frames of half a second, drawn once at the end, as after a stall: half a
    // minute of frames at 60 a second would make each input take a second (the fixed steps of
    // game time still run every 0.02 s).
    void skip(double seconds) {
        for (; seconds > 0; seconds -= kStepSeconds) app_.scene().tick(std::min(seconds, kStepSeconds));
    }

    void respond(const std::string& code, const json& data, const std::string& status = "success",
                 const std::string& message = "") {
        app_.server().respond(code, data, status, message);
    }

    // Waits for the client's connection (its reconnection routine after a drop) and answers its
    // login. The waits pass as time skipped, drawn once at the end.
    void signIn() {
        for (int i = 0; i < 40 && !app_.server().clientConnected(); ++i) skip(0.5);
        FUZZ_CHECK(app_.server().clientConnected());
        respond("GL", {{"_id", "me"}, {"un", "Me"}, {"Chips", 5000}, {"pp", "1"}});
        skip(0.5);
        app_.frame();
        FUZZ_CHECK(GS::Inst && GS::Inst->player.currentState != UIState::Login);
        app_.server().clearEmitted();
    }

    support::HeadlessApp app_;
    std::vector<std::string> codes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static Client& client = *new Client;  // lives to the end of the process, past any static destructor
    client.startInput();
    std::string_view input(reinterpret_cast<const char*>(bytes), size);
    while (!input.empty()) {
        const auto end = input.find('\n');
        client.step(input.substr(0, end));
        input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
    }
    client.finishInput();
    return 0;
}
