#pragma once
// The server's game logic, run by the game loop only: sessions and logins, the lobby requests,
// and seating players at tables. The network layer calls the three entry points; everything
// leaves through the Outbox.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "protocol/envelope.h"
#include "server/log_line.h"
#include "server/economy/economy_desk.h"
#include "server/game/game_meters.h"
#include "server/game/held_outbox.h"
#include "server/game/outbox.h"
#include "server/game/player_bus.h"
#include "server/game/play_director.h"
#include "server/game/scheduler.h"
#include "server/game/table_join_limiter.h"
#include "server/game/table_registry.h"
#include "server/log_limiter.h"
#include "server/ops/operator_store.h"
#include "server/settings.h"
#include "server/social/chat_store.h"
#include "server/social/maintenance_store.h"
#include "server/store/player_reader.h"
#include "server/store/player_store.h"

namespace server::game {

// The refusal of a banned player's login, and what a banned player online is told.
inline constexpr const char* kBannedMessage = "This account is banned from this server.";

class GameServer {
public:
    using Log = server::Log;

    // This node plays a table while it holds the table's lease on `leases`' terms; `leases`'
    // node id is the one this node has on the bus.
    GameServer(const ServerSettings& settings, store::PlayerStore& store, Outbox& outbox, Scheduler& scheduler, Log log,
               LeaseTerms leases = {});

    // From now on this node's leases are renewed every third of their length, and every
    // `lookSeconds` the saved tables no node holds (their node died) are taken in and play on.
    void keepLeases(double lookSeconds);
    // A clean stop: this node's tables are the others' to take in at once (or its own, when it
    // starts again).
    ~GameServer();

    // `address` is the peer's network address (no port): wrong join codes are counted per address
    // as well as per player.
    void onConnect(const std::string& sid, const std::string& address);
    // One socket.io event with its arguments (a JSON array).
    void onEvent(const std::string& sid, const std::string& event, const nlohmann::json& args);
    void onDisconnect(const std::string& sid);

    // The end of a group of steps, before `held` (the outbox this server writes to) sends what it
    // holds: commits the group's writes. When they are lost, nothing the group produced goes out;
    // the tables it wrote go back to what the disk holds and their players get them anew ("GT"),
    // and every request of the group is refused as a failed save is, so no client waits for an
    // answer nor hears of a step the disk does not hold.
    void endGroup(HeldOutbox& held);

    // From now on the read-only requests ("LB", "MP") are answered on `reader`, beside the game
    // thread; their answers come back through the reader's post to this server's loop. Without
    // one they are answered on the game thread. `reader` must outlive this object or be stopped
    // first.
    void readBeside(store::PlayerReader& reader) { reader_ = &reader; }
    // From now on this node is one of a cluster: its players are announced on `bus`, and what is
    // for a player held by another node goes there. `bus` must outlive this object or be stopped
    // first; its pushes come in through deliverFromBus.
    void joinBus(PlayerBus& bus) { bus_ = &bus; }
    // A message from another node for a player of this one (gone meanwhile: dropped).
    void deliverFromBus(const std::string& playerId, const std::string& en, const nlohmann::json& data);
    // The player logged in on another node: this node's connection is signed out, as a second
    // login here would sign it out.
    void takenElsewhere(const std::string& playerId);

    // From now on the game is counted in `metrics` (GameMeters says what), the players online
    // and the tables by state published every `publishSeconds`. `metrics` outlives this object.
    void measureWith(ops::Metrics& metrics, double publishSeconds);

    const TableRegistry& tables() const { return tables_; }
    economy::EconomyDesk& economy() { return economy_; }

    // Looks for a changed maintenance window every pollSeconds and pushes it ("MMOF"), and for
    // the operator's new decisions (server/ops/operator_events.cpp).
    void watchMaintenance(double pollSeconds);
    std::function<void(const social::MaintenanceWindow&)> onMaintenanceChanged;

private:
    struct Session {
        std::string playerId;  // empty until "GL"
        std::string address;
        int pendingReads = 0;  // requests handed to the reader and not yet answered
    };
    using Handler = void (GameServer::*)(const std::string& sid, Session&, const nlohmann::json&);
    static const std::map<std::string, Handler>& handlers();
    // What a connection asked in the open group and has an answer coming in it.
    struct Asked {
        std::string sid;
        std::string en;
        bool heartbeat = false;
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    };
    // The request codes this server answers (a stranger's others are all "unknown" in metrics).
    bool knowsCode(const std::string& en) const;
    void measured(const std::vector<Asked>& asked);
    void publishMeters(double seconds);
    void groupLost(const std::vector<Asked>& asked);
    // Whether the player's account is in the database (true when it cannot be told).
    bool accountSaved(const std::string& playerId);

    void dispatch(const std::string& sid, const transport::Request& request);
    // Runs one request's work and turns a failure into the refusal the client expects.
    void answerGuarded(const std::string& sid, const std::string& en, const std::function<void()>& work);
    // A read-only question about players: answered with what `read` returns (its failures as
    // refusals), beside the game thread when there is a reader. `read` may run on another thread:
    // whatever it needs of the game's state goes into it by value.
    using Read = std::function<nlohmann::json(store::PlayerQueries&)>;
    void answerRead(const std::string& sid, Session& session, const std::string& en, Read read);
    void reply(const std::string& sid, const std::string& en, const nlohmann::json& data);
    void replyError(const std::string& sid, const std::string& en, const std::string& message);
    // To the player here, or through the bus to the node that holds them (after the group's
    // commit, like every other message); `delivered` hears whether a node held them.
    void pushToPlayer(const std::string& playerId, const std::string& en, const nlohmann::json& data,
                      PlayerBus::Delivered delivered = {});
    // `list` of players with their "io" (online here) answered once the other nodes' players are
    // marked too.
    void replyWithPresence(const std::string& sid, const std::string& en, nlohmann::json list);
    void playerOnline(const std::string& playerId, const std::string& sid);
    void playerOffline(const std::string& playerId);
    bool isOnline(const std::string& playerId) const;
    // The player logged in on the connection, "" when none.
    std::string playerOf(const std::string& sid) const;

    // Account and lobby (account_events.cpp).
    void onLogin(const std::string& sid, Session&, const nlohmann::json& data);
    void onProfile(const std::string& sid, Session&, const nlohmann::json& data);
    void onBuddyList(const std::string& sid, Session&, const nlohmann::json& data);
    void onBuddyNotification(const std::string& sid, Session&, const nlohmann::json& data);
    void onLeaderboard(const std::string& sid, Session&, const nlohmann::json& data);

    // Buddies, invitations, contests, table chat, maintenance (server/social/).
    void onAddBuddy(const std::string& sid, Session&, const nlohmann::json& data);
    void onAnswerBuddyRequest(const std::string& sid, Session&, const nlohmann::json& data);
    void onRemoveBuddy(const std::string& sid, Session&, const nlohmann::json& data);
    void onInvitePrivateTable(const std::string& sid, Session&, const nlohmann::json& data);
    void onContests(const std::string& sid, Session&, const nlohmann::json& data);
    void onChatHistory(const std::string& sid, Session&, const nlohmann::json& data);
    void onSendMessage(const std::string& sid, Session&, const nlohmann::json& data);
    void checkMaintenance();
    // The operator's decisions made since the last look (server/ops/operator_events.cpp).
    void watchOperator();
    void checkOperatorActions();
    void signOutBanned(const std::string& playerId);
    // Moves of the game at the player's table (play_events.cpp).
    void onPlay(const std::string& sid, Session&, const transport::Request& request);

    // Tables (table_events.cpp).
    void onSeatPublic(const std::string& sid, Session&, const nlohmann::json& data);
    void onMakePrivate(const std::string& sid, Session&, const nlohmann::json& data);
    void onJoinPrivate(const std::string& sid, Session&, const nlohmann::json& data);
    void onRejoin(const std::string& sid, Session&, const nlohmann::json& data);
    void onLeave(const std::string& sid, Session&, const nlohmann::json& data);

    TableTerms readTerms(const nlohmann::json& data, const store::PlayerRecord& player) const;
    store::PlayerRecord currentPlayer(const Session& session);
    static store::PlayerRecord accountOf(store::PlayerQueries& players, const std::string& playerId);
    void seatAt(const std::string& sid, Table& table, const store::PlayerRecord& player);
    void leaveTable(Table& table, const std::string& playerId);
    void armBotTimer(const std::string& tableId);
    void fillSeatWithBot(const std::string& tableId);
    void holdSeat(const std::string& playerId);
    void renewLeases();
    void releaseLeases();
    void adoptTables(double lookSeconds);
    // Tables taken in from the database (at a start or from a node gone): their players here see
    // them, the others have a seat hold to come back in.
    void tablesTakenIn(const std::vector<std::string>& humans);
    // Refuses "JPR" while the player or their address has sent too many wrong codes; records one.
    void checkJoinAttempts(const Session& session);
    void wrongJoinCode(const Session& session);

    const ServerSettings& settings_;
    store::PlayerStore& store_;
    Outbox& outbox_;
    Scheduler& scheduler_;
    Log log_;
    LogLimiter eventLog_;  // each connection's share of the lines about what it sends
    transport::EnvelopeCodec codec_;
    economy::EconomyDesk economy_;
    TableRegistry tables_;
    TableJoinLimiter wrongCodes_;
    std::map<std::string, Session> sessions_;              // sid -> session
    std::map<std::string, std::string> onlinePlayers_;     // player id -> sid
    std::map<std::string, Scheduler::TimerId> botTimers_;  // table id -> timer
    std::map<std::string, Scheduler::TimerId> seatHolds_;  // player id -> timer
    std::vector<Asked> asked_;                             // since the last group end
    struct BusPush {
        std::string playerId;
        std::string en;
        nlohmann::json data;
        PlayerBus::Delivered delivered;
    };
    std::vector<BusPush> busHeld_;  // since the last group end: sent once it is committed
    social::ChatStore chat_{store_.database()};
    social::MaintenanceStore maintenance_{store_.database()};
    int64_t maintenanceRevision_ = 0;
    ops::OperatorStore operators_{store_.database()};
    int64_t operatorSeen_ = 0;  // the last decision of the operator acted upon
    double maintenancePoll_ = 5;
    PlayDirector play_;
    store::PlayerReader* reader_ = nullptr;
    PlayerBus* bus_ = nullptr;
    std::unique_ptr<GameMeters> meters_;  // null until measureWith()
};

}  // namespace server::game
