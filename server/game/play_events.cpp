// The moves of the game, from a player seated at a table, handed to the table's director.
#include "server/game/game_server.h"
#include "server/game/request_fields.h"

namespace server::game {

void GameServer::onPlay(const std::string&, Session& session, const transport::Request& request) {
    Table* table = tables_.tableOf(session.playerId);
    if (!table) throw RequestError("You are not seated at a table.");
    play_.request(*table, session.playerId, request.en, request.data);
}

}  // namespace server::game
