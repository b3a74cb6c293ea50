// Frame cost of the card table in the whole client at a full four-seat table: while the deal
// runs, during the local player's turn with fifteen cards in hand and every seat's cards out, and
// in spread mode with twelve spreads on the table (a rejoin's snapshot) and the assistant's hint
// up. One iteration is one tick at 60 frames per second plus one render, into what the headless
// client draws into (/sdl:0, goal 50 us) or into the window's SDL renderer, drawn in full every
// frame as when something on the table moves (/sdl:1, goal 2 ms on the software renderer).
// The window is SDL's offscreen driver unless SDL_VIDEODRIVER names another.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/sdl/sdl_window.h"
#include "state/gs.h"
#include "table/play_ui.h"
#include "tests/support/headless_app.h"

namespace {

using json = nlohmann::json;

// One window for the whole run: SDL's X11 driver does not start twice in a process.
engine::sdl::SdlWindow* window(std::string& error) {
    static std::string openError;
    static std::unique_ptr<engine::sdl::SdlWindow> opened = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        return engine::sdl::SdlWindow::open("bench_table", 1280, 720, openError);
    }();
    error = openError;
    return opened.get();
}

// A signed-in player at a four-seat premium table with three others.
class FourSeats {
public:
    FourSeats() {
        app.advance(5);
        send("GL", {{"_id", "me"}, {"un", "Me"}, {"Chips", 5000}, {"pp", "1"}});
        app.advance(0.5);
        GS::Inst->connection._config.STT = 100000;  // the turn never runs out while it is measured
        json pi = json::array();
        for (int si = 0; si < 4; ++si) {
            std::string id = si == 0 ? "me" : "p";
            if (si > 0) id += std::to_string(si);
            pi.push_back({{"ui", {{"_id", id}, {"un", id}, {"si", si}, {"chips", 5000}, {"pp", "3"}}},
                          {"s", ""},
                          {"drink", ""},
                          {"isdrink", 0}});
        }
        send("GT", {{"gameType", "chipsPlay"},
                    {"_id", "t"},
                    {"manaa", 51},
                    {"ms", 4},
                    {"bv", 20},
                    {"pi", pi},
                    {"mode", "normal"}});
        app.advance(1);
    }

    void send(const std::string& code, const json& data) {
        app.server().respond(code, data);
        app.frame();
    }

    // The local player gets 15 named cards, the others 14 face down.
    void deal() {
        static const char suits[] = {'l', 'k', 'c', 'f'};
        json s = json::array();
        std::vector<std::string> mine;
        for (int k = 0; k < 15; ++k)
            mine.push_back("1-" + std::string(1, suits[k % 4]) + "-" + std::to_string(k % 13 + 1));
        s.push_back({{"si", 0}, {"cards", mine}});
        for (int si = 1; si < 4; ++si) s.push_back({{"si", si}, {"cards", std::vector<std::string>(14, "hidden")}});
        send("CBV", {{"s", {0, 1, 2, 3}}});
        send("SDC", {{"s", s}});
    }

    support::HeadlessApp app{support::HeadlessApp::directToScriptedServer()};
};

// The measured frames of a table set up for them; between frames `refill` (not timed) may bring
// the scene back to where it is measured.
void measureFrames(benchmark::State& state, FourSeats& table, const std::function<void()>& refill = {}) {
    const bool sdl = state.range(0) != 0;
    engine::sdl::SdlWindow* shown = nullptr;
    if (sdl) {
        std::string error;
        shown = window(error);
        if (!shown) {
            state.SkipWithError(("no SDL window: " + error).c_str());
            return;
        }
    }
    table.app.renderer().setRecording(false);
    engine::Scene& scene = table.app.scene();
    for (auto _ : state) {
        if (refill) {
            state.PauseTiming();
            refill();
            state.ResumeTiming();
        }
        scene.tick(support::HeadlessApp::kFrameSeconds);
        if (shown) {
            shown->renderer().invalidate();
            scene.render(shown->renderer());
        } else {
            scene.render(table.app.renderer());
        }
    }
}

void BM_FrameMidDeal(benchmark::State& state) {
    FourSeats table;
    table.deal();
    measureFrames(state, table, [&table] {
        if (!PlayUI::Inst->hand->isDealing) table.deal();
    });
}
BENCHMARK(BM_FrameMidDeal)->ArgName("sdl")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FrameMidTurn(benchmark::State& state) {
    FourSeats table;
    table.deal();
    table.app.advance(10);
    table.send("UTS", {{"nt", 0}, {"isFirstTurn", 1}, {"ap", 4}});
    table.app.advance(1);
    if (PlayUI::Inst->hand->UserCards.size() != 15) state.SkipWithError("the hand does not hold 15 cards");
    measureFrames(state, table);
}
BENCHMARK(BM_FrameMidTurn)->ArgName("sdl")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Twelve runs of three (all four suits, both decks, low, middle and high cards) on the table, the
// local player in spread mode with two cards picked.
void BM_FrameTwelveSpreads(benchmark::State& state) {
    FourSeats table;
    static const char suits[] = {'l', 'k', 'c', 'f'};
    json spreads = json::array();
    for (int k = 0; k < 12; ++k) {
        const std::string prefix = std::to_string(k / 6 + 1) + "-" + std::string(1, suits[k % 4]) + "-";
        const int low = 1 + (k % 3) * 4;
        spreads.push_back(
            {prefix + std::to_string(low), prefix + std::to_string(low + 1), prefix + std::to_string(low + 2)});
    }
    json pi = json::array();
    for (int si = 0; si < 4; ++si) {
        std::string id = si == 0 ? "me" : "p" + std::to_string(si);
        json cards = si == 0 ? json({"1-l-13", "2-k-13", "1-c-13", "2-f-4", "1-l-9", "2-c-9", "1-j-1"})
                             : json(std::vector<std::string>(7, "hidden"));
        pi.push_back({{"ui", {{"_id", id}, {"un", id}, {"si", si}, {"chips", 5000}, {"pp", "3"}}},
                      {"s", si == 0 ? "ppc" : "p"},
                      {"si", si},
                      {"cards", cards},
                      {"drink", ""},
                      {"isdrink", 0}});
    }
    table.send("GT", {{"gameType", "chipsPlay"},
                      {"_id", "t"},
                      {"manaa", 51},
                      {"ms", 4},
                      {"bv", 20},
                      {"pi", pi},
                      {"mode", "normal"},
                      {"tst", "RoundStarted"},
                      {"tos", 0},
                      {"Timer", 100000},
                      {"thc", {"2-l-6"}},
                      {"hitCards", spreads}});
    table.app.advance(1);
    auto& play = *PlayUI::Inst;
    play.OnGamesOptions("spread");
    for (int k = 0; k < 2 && !play.hand->UserCards.empty(); ++k)
        if (auto c = play.hand->UserCards.front().lock()) play.hand->spreadPick(*c);
    table.app.advance(1);
    if (play._spreadLists.size() != 12 || !play.hand->isSpreadCard)
        state.SkipWithError("not twelve spreads in spread mode");
    measureFrames(state, table);
}
BENCHMARK(BM_FrameTwelveSpreads)->ArgName("sdl")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
