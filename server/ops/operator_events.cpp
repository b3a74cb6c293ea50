// What the operator's command decided, as the running server learns of it: the command runs in
// another process and writes its decisions to the database, where this server looks for new ones
// as often as for the maintenance window. A banned player is signed out and loses their seats;
// a wallet the operator changed is told to its owner ("UC") and to their table.
#include "protocol/event_codes.h"
#include "server/game/game_server.h"

namespace server::game {

namespace {
// Decisions taken per look; more wait for the next one.
constexpr int kActionsPerLook = 256;
}  // namespace

void GameServer::watchOperator() { operatorSeen_ = operators_.lastActionId(); }

void GameServer::checkOperatorActions() {
    for (const ops::OperatorAction& action : operators_.actionsAfter(operatorSeen_, kActionsPerLook)) {
        operatorSeen_ = action.id;
        if (action.action == "ban") {
            signOutBanned(action.playerId);
            continue;
        }
        if (action.chips == 0 && action.diamonds == 0) continue;
        if (Table* table = tables_.tableOf(action.playerId)) play_.walletChanged(*table, action.playerId);
        if (isOnline(action.playerId))
            pushToPlayer(action.playerId, transport::en::UC,
                         {{"Chips", accountOf(store_.queries(), action.playerId).chips}});
    }
}

void GameServer::signOutBanned(const std::string& playerId) {
    log_({LogLevel::Info, "player banned by the operator: signed out, seats freed", playerId});
    if (Table* table = tables_.tableOf(playerId)) leaveTable(*table, playerId);
    auto hold = seatHolds_.find(playerId);
    if (hold != seatHolds_.end()) {
        scheduler_.cancel(hold->second);
        seatHolds_.erase(hold);
    }
    auto online = onlinePlayers_.find(playerId);
    if (online == onlinePlayers_.end()) return;
    const std::string sid = online->second;
    playerOffline(playerId);
    if (auto session = sessions_.find(sid); session != sessions_.end()) session->second.playerId.clear();
    replyError(sid, transport::en::GL, kBannedMessage);
    outbox_.hangUp(sid);
}

}  // namespace server::game
