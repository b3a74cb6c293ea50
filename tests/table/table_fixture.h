#pragma once
// A signed-in player at the whole headless client, ready to be seated by the scripted server:
//   seat(4, 2, {...});  send("SDC", deal);  advance(5);  EXPECT_EQ(hand().size(), 14u);
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "state/gs.h"
#include "table/hud_player.h"
#include "table/play_ui.h"
#include "tests/support/headless_app.h"

namespace tabletest {

using json = nlohmann::json;

// One element of "GT" "pi" (or a "JT" payload when `element` is false).
inline json playerInfo(const std::string& id, int si, const std::string& s = "", long long chips = 1000) {
    return {{"_id", id}, {"un", "Player " + id}, {"si", si}, {"chips", chips}, {"pp", "3"}, {"s", s}};
}

// Fourteen cards for the local player, fifteen for the seat that starts.
inline std::vector<std::string> fourteen() {
    return {"1-l-2", "1-k-9",  "2-c-4", "1-f-13", "1-l-7", "2-k-1", "1-c-11",
            "2-f-5", "1-l-12", "2-l-3", "1-k-4",  "2-c-8", "1-f-6", "1-j-1"};
}
inline std::vector<std::string> fifteen() {
    return {"2-l-2",  "2-k-9", "1-c-4", "2-f-13", "2-l-7", "1-k-1", "2-c-11", "1-f-5",
            "2-l-12", "1-l-3", "2-k-4", "1-c-8",  "2-f-6", "2-j-2", "1-c-13"};
}

class TableTest : public ::testing::Test {
protected:
    support::HeadlessApp app{support::HeadlessApp::directToScriptedServer()};

    void SetUp() override {
        app.advance(5);
        ASSERT_TRUE(app.server().clientConnected());
        send("GL", {{"_id", "me"}, {"un", "Me"}, {"Chips", 5000}, {"pp", "1"}});
        app.advance(0.5);
        ASSERT_EQ(GS::Inst->player.currentState, UIState::Dashboard);
        GS::Inst->connection._config.STT = 30;
        GS::Inst->connection._config.RST = 5;
        GS::Inst->connection._config.CTimer = 15;
        app.server().clearEmitted();
    }

    PlayUI& play() { return *PlayUI::Inst; }
    GS& gs() { return *GS::Inst; }

    // Pushes a server message and runs the frame that delivers it.
    void send(const std::string& code, const json& data) {
        app.server().respond(code, data);
        app.frame();
    }

    // "GT" for a table of `seats` seats with the local player on `mySeat` and the others on
    // `others`; extra keys are merged into the snapshot.
    json snapshot(int seats, int mySeat, const std::vector<int>& others, const json& extra = json::object()) {
        json pi = json::array();
        pi.push_back({{"ui", playerInfo("me", mySeat)}, {"s", ""}, {"drink", ""}, {"isdrink", 0}});
        for (int si : others)
            pi.push_back({{"ui", playerInfo("p" + std::to_string(si), si)}, {"s", ""}, {"drink", ""}, {"isdrink", 0}});
        json gt = {{"gameType", "chipsPlay"},
                   {"_id", "t1"},
                   {"manaa", 51},
                   {"_ip", 0},
                   {"ms", seats},
                   {"bv", 20},
                   {"pv", 0},
                   {"joinCode", ""},
                   {"mode", "normal"},
                   {"pi", pi},
                   {"thc", json::array()},
                   {"hitCards", json::array()},
                   {"tst", ""},
                   {"tos", 0},
                   {"Timer", 0}};
        for (auto& [k, v] : extra.items()) gt[k] = v;
        return gt;
    }
    void seat(int seats, int mySeat, const std::vector<int>& others, const json& extra = json::object()) {
        send("GT", snapshot(seats, mySeat, others, extra));
        app.advance(0.6);
    }

    // A dealt two-seat table (local seat 0 with 14 cards, seat 1 with 15), hand open and sorted.
    void dealTwo() {
        seat(2, 0, {1});
        send("SDC", {{"s", {dealEntry(1, fifteen()), dealEntry(0, fourteen())}}});
        app.advance(7);
        app.server().clearEmitted();
    }
    void myTurn(bool first = false) {
        send("UTS", {{"nt", 0}, {"isFirstTurn", first ? 1 : 0}, {"ap", 2}});
        app.frame();
    }

    // The named cards of a deal, one entry per seat.
    static json dealEntry(int si, const std::vector<std::string>& cards) { return {{"si", si}, {"cards", cards}}; }

    std::vector<std::shared_ptr<CardCell>> hand() {
        std::vector<std::shared_ptr<CardCell>> out;
        for (auto& r : play().hand->UserCards)
            if (auto c = r.lock()) out.push_back(c);
        return out;
    }
    std::vector<std::string> handNames() {
        std::vector<std::string> out;
        for (auto& c : hand()) out.push_back(c->_card ? c->_card->card_name : "?");
        return out;
    }
    std::shared_ptr<HUDPlayer> seatAt(int si) { return play().seatWithIndex(si); }
    int deckCount() { return std::stoi(play().totaldeckTxt->text()); }
    std::string waitingText() { return play().waitingLbl->text(); }
    bool waitingShown() { return play().waitingLbl->parent()->activeSelf(); }
    engine::Vec2 screenOf(const engine::Node& n) { return app.screenCentre(n); }
};

}  // namespace tabletest
