#pragma once
// What the game needs of the other nodes of a cluster: telling them which players this node
// holds, and reaching a player held by another. The node bus (server/bus/) implements it; a lone
// server has none. Calls come from the game loop and never wait: answers come back as tasks on
// the loop.
#include <functional>
#include <set>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace server::game {

// The refusal of whatever needs a node that cannot be reached now.
inline constexpr const char* kOtherNodeUnreachable =
    "That player is on another server, which cannot be reached right now. Try again in a moment.";

class PlayerBus {
public:
    // Whether the push reached a node that holds the player (not that their client read it), no
    // node holds them, or the bus could not tell (Redis lost on the way): the last is not "offline".
    enum class Delivery { Reached, NotOnline, Unreachable };
    using Delivered = std::function<void(Delivery)>;
    // A push for a player this node holds, from another node.
    using PushHandler =
        std::function<void(const std::string& playerId, const std::string& en, const nlohmann::json& data)>;
    // A player this node announced has logged in on another node since.
    using TakenHandler = std::function<void(const std::string& playerId)>;

    virtual ~PlayerBus() = default;
    // Whether the other nodes can be reached now (a push may still find nobody).
    virtual bool reachable() const = 0;
    // This node holds the player now (taking them over from any other node) / no longer.
    virtual void announce(const std::string& playerId) = 0;
    virtual void withdraw(const std::string& playerId) = 0;
    // A "res" message for a player held by whichever node holds them; `done` may be empty.
    virtual void push(const std::string& playerId, const std::string& en, const nlohmann::json& data,
                      Delivered done) = 0;
    // Which of these players some node holds now (none when Redis is away); `done` runs on the loop.
    virtual void whoIsOnline(std::vector<std::string> playerIds,
                             std::function<void(std::set<std::string> online)> done) = 0;
    // Where pushes for this node's players go, and word of a player taken over; set before the
    // bus starts.
    virtual void onPush(PushHandler handler) = 0;
    virtual void onTaken(TakenHandler handler) = 0;
};

}  // namespace server::game
