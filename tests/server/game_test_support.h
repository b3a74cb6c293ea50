#pragma once
// What the game-logic tests share: an outbox that records every message, the settings they run
// with, a join request, and sending one request to a GameServer the way the network would.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/game/game_server.h"

namespace server::game {

using nlohmann::json;

struct Sent {
    std::string sid;
    std::string event;
    json payload;
};

class RecordingOutbox final : public Outbox {
public:
    void emit(const std::string& sid, const std::string& event, const json& payload) override {
        sent.push_back({sid, event, payload});
    }
    void hangUp(const std::string& sid) override { hungUp.push_back(sid); }
    std::vector<Sent> sent;
    std::vector<std::string> hungUp;
};

inline ServerSettings testSettings() {
    ServerSettings s;
    s.EncKeyString = "qQELgB2LnBUZ5acWJ3NU4VJXGM8tZaNP";
    s.EncIvString = "NAMiiwF9wqgQsSH0";
    s.newPlayerChips = 1000;
    s.newPlayerDiamonds = 7;
    s.botWaitSeconds = 5;
    s.seatHoldSeconds = 30;
    s.config = {{"AV", "0"}, {"IV", "0"}};
    return s;
}

inline const json kJoin = {{"bv", 10},    {"ms", 2}, {"mode", "normal"}, {"manaa", 51}, {"gameType", "freePlay"},
                           {"isdrink", 0}};

// Sends one request and returns the reply: the first "res" envelope the sender got after it
// (pushes that the request set off, such as a round starting, come after the reply).
inline json sendRequest(GameServer& game, const RecordingOutbox& outbox, const std::string& sid, const std::string& en,
                        const json& data) {
    const size_t before = outbox.sent.size();
    game.onEvent(sid, "req", json::array({{{"en", en}, {"data", data}}}));
    for (size_t i = before; i < outbox.sent.size(); ++i)
        if (outbox.sent[i].sid == sid && outbox.sent[i].event == "res") return outbox.sent[i].payload;
    return json();
}

// Every "res" with this code that went to `sid`, in order.
inline std::vector<json> receivedBy(const RecordingOutbox& outbox, const std::string& sid, const std::string& en) {
    std::vector<json> out;
    for (const Sent& s : outbox.sent)
        if (s.sid == sid && s.event == "res" && s.payload.value("en", "") == en) out.push_back(s.payload);
    return out;
}

}  // namespace server::game
