// Table chat: the history of the player's table and new lines relayed to everyone seated there.
#include "protocol/event_codes.h"
#include "server/game/game_server.h"
#include "server/game/request_fields.h"
#include "server/social/chat_text.h"

namespace server::game {

using nlohmann::json;

namespace {

// The most lines in one answer. The store keeps 200 per table, so a client reads a full history in
// four requests, passing the oldest id it has as lastId each time.
constexpr int kHistoryLines = 50;

json lineJson(const social::ChatLine& line) {
    // The id travels as text and comes back in that form as lastId, where chatLineId turns it into
    // a number again.
    return {{"_id", std::to_string(line.id)},
            {"userId", line.userId},
            {"userName", line.userName},
            {"msg", line.msg},
            {"time", line.time}};
}

}  // namespace

void GameServer::onChatHistory(const std::string& sid, Session& session, const json& data) {
    const std::string lastId = optionalString(data, "lastId").value_or("");
    int64_t before = 0;
    if (!lastId.empty()) {
        before = social::chatLineId(lastId);
        // Refused here because recent() takes 0 or less as "no limit" and would answer a bad id
        // with the newest lines.
        if (before <= 0) throw fieldError("lastId", "is not a chat line");
    }
    const Table* table = tables_.tableOf(session.playerId);
    if (!table) throw RequestError("You are not at a table.");
    json lines = json::array();
    for (const social::ChatLine& line : chat_.recent(table->id(), kHistoryLines, before))
        lines.push_back(lineJson(line));
    reply(sid, transport::en::chatHistory, lines);
}

void GameServer::onSendMessage(const std::string& sid, Session& session, const json& data) {
    social::ChatText text = social::cleanChatText(requireString(data, "msg"));
    if (!text.error.empty()) throw RequestError(text.error);
    const Table* table = tables_.tableOf(session.playerId);
    if (!table) throw RequestError("You are not at a table.");
    const store::PlayerRecord me = currentPlayer(session);
    // The line is built from what the store returned, so it already has its id and time, and live
    // lines look exactly like those from the history. The cleaned text is stored, not what was
    // typed.
    const json line = lineJson(chat_.add(table->id(), me.id, me.name, text.text));
    // Everyone seated hears it, the writer included: the writer's own line comes back this way.
    for (const std::string& id : table->humanIds())
        if (id != session.playerId) pushToPlayer(id, transport::en::sendMsg, line);
    // The loop above skips the writer, who gets the line once, as the answer to the request.
    reply(sid, transport::en::sendMsg, line);
}

}  // namespace server::game
