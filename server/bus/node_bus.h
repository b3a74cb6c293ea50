#pragma once
// This node's seat on the bus that joins the nodes of a cluster, on Redis: its id (random, new at
// each start), its players' presence (a key per player naming the node, with an expiry that the
// node renews while the player is connected, so a node that dies is forgotten by itself), pushes
// to a player held by another node, and requests forwarded to another node with their answers.
// Each node listens on a channel of its own. The bus runs on a thread of its own; whatever it
// hands back (answers, pushes, requests) is posted to the game loop, and nothing on the loop ever
// waits for Redis. Without Redis every call fails at once, and when Redis is back the node
// announces its players again.
#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/bus/bus_address.h"
#include "server/game/player_bus.h"

namespace server::bus {

struct BusOptions {
    BusAddress address;
    double presenceSeconds = 15;  // how long a presence lasts unrenewed (renewed every third of it)
    double requestSeconds = 2;    // how long a forwarded request waits for its answer
    std::string nodeId;           // 16 hex digits; empty: a random one
};

class NodeBus final : public game::PlayerBus {
public:
    using Task = std::function<void()>;
    using Post = std::function<void(Task)>;
    using Log = std::function<void(const std::string&)>;

    // The answer to a forwarded request: a body, or a refusal to show the player.
    struct Answer {
        bool ok = false;
        nlohmann::json body;
        std::string refusal;
    };
    using Respond = std::function<void(Answer)>;
    using RequestHandler = std::function<void(const nlohmann::json& body, Respond respond)>;

    static constexpr const char* kNodeGone = "That server is not running any more. Try again in a moment.";
    static constexpr const char* kNoAnswer = "The other server did not answer in time. Try again in a moment.";
    static constexpr const char* kNoRequests = "That server takes no forwarded requests.";
    static constexpr const char* kUnreachable = "The other servers cannot be reached right now. Try again in a moment.";

    // `post` puts a task on the game loop; `log` is thread-safe.
    NodeBus(BusOptions options, Post post, Log log);
    ~NodeBus() override;
    NodeBus(const NodeBus&) = delete;
    NodeBus& operator=(const NodeBus&) = delete;

    // Starts the bus's thread and the connections (they keep trying until Redis answers).
    void start();
    // Withdraws this node's players (waiting a moment for Redis at most), then stops the thread.
    // Nothing is posted to the loop afterwards.
    void stop();
    const std::string& nodeId() const { return nodeId_; }

    // game::PlayerBus; thread-safe.
    bool reachable() const override { return reachable_; }
    void announce(const std::string& playerId) override;
    void withdraw(const std::string& playerId) override;
    void push(const std::string& playerId, const std::string& en, const nlohmann::json& data, Delivered done) override;
    void whoIsOnline(std::vector<std::string> playerIds,
                     std::function<void(std::set<std::string> online)> done) override;
    void onPush(PushHandler handler) override;
    void onTaken(TakenHandler handler) override;

    // The node that holds a player now; nothing when none does or Redis is away. Thread-safe.
    void nodeOf(const std::string& playerId, std::function<void(std::optional<std::string> node)> done);
    // Sends `body` to node `nodeId` and hands its answer, or a refusal (kUnreachable, kNodeGone,
    // kNoAnswer after requestSeconds, kNoRequests), to `done` on the loop. Thread-safe.
    void request(const std::string& nodeId, const nlohmann::json& body, std::function<void(Answer)> done);
    // Answers the requests other nodes forward here, on the loop; `respond` may be called later,
    // from any thread. Set before the bus starts.
    void onRequest(RequestHandler handler);

private:
    class Impl;
    const std::string nodeId_;
    std::atomic<bool> reachable_{false};
    std::unique_ptr<Impl> impl_;
};

}  // namespace server::bus
