// Buddy requests and links, invitations to a private table, and the contests list: the social
// requests of the lobby and the table.
#include <algorithm>
#include <memory>

#include "protocol/event_codes.h"
#include "server/game/game_server.h"
#include "server/game/request_fields.h"

namespace server::game {

using nlohmann::json;

namespace {

// An invitation names at most this many buddies; more is refused rather than cut.
constexpr size_t kMaxInvitees = 50;
constexpr size_t kMaxIdBytes = 64;
const char* const kNoneOnline = "None of these buddies is online now.";

std::string requireId(const json& data, const char* key) {
    std::string id = requireString(data, key);
    if (id.empty()) throw fieldError(key, "is missing");
    // The limit counts bytes, not characters: 64 pass, 65 are refused.
    if (id.size() > kMaxIdBytes) throw fieldError(key, "is too long");
    return id;
}

}  // namespace

// Ends in one of two replies: accepted 1 when the other player had already asked and the link is
// made at once, accepted 0 when a new request now waits for their answer. The refusals come first,
// so a refused call stores nothing and pushes nothing.
void GameServer::onAddBuddy(const std::string& sid, Session& session, const json& data) {
    const std::string other = requireId(data, "BuId");
    if (other == session.playerId) throw RequestError("You cannot add yourself as a buddy.");
    std::optional<store::PlayerRecord> target = store_.findById(other);
    if (!target) throw RequestError("This player was not found.");
    if (store_.areBuddies(session.playerId, other)) throw RequestError(target->name + " is already your buddy.");
    // They asked first: adding them back answers their request.
    for (const store::BuddyRequest& theirs : store_.pendingRequestsTo(session.playerId))
        if (theirs.from.id == other) {
            store_.answerBuddyRequest(theirs.requestId, session.playerId, true);
            // Returning here keeps a second request, in the opposite direction, from being stored
            // for the same pair.
            reply(sid, transport::en::addBuddy, {{"BuId", other}, {"accepted", 1}});
            return;
        }
    const store::PlayerRecord me = currentPlayer(session);
    const int64_t requestId = store_.requestBuddy(session.playerId, other);
    // An id of 0 means no request was stored. It is checked before the push, so the other player
    // never gets a request that cannot be answered.
    if (requestId == 0) throw RequestError("This player was not found.");
    // "s" carries the request id as text and "_id" the asker. onAnswerBuddyRequest expects both
    // back and checks that they belong together.
    pushToPlayer(other, transport::en::addBuddyReq,
                 {{"userName", me.name}, {"pp", me.pp}, {"s", std::to_string(requestId)}, {"_id", me.id}});
    reply(sid, transport::en::addBuddy, {{"BuId", other}, {"accepted", 0}});
}

void GameServer::onAnswerBuddyRequest(const std::string& sid, Session& session, const json& data) {
    const int64_t accepted = requireInt(data, "accepted");
    if (accepted != 0 && accepted != 1) throw fieldError("accepted", "must be 0 or 1");
    const std::string s = requireString(data, "s");
    const std::string from = requireId(data, "_id");
    // 0 stands for an unusable id. stoll stops at the first character that is not a digit, so
    // "12x" yields 12 with used = 2 against a size of 3 and is reset to 0; "abc" or a number out
    // of range throws and ends at 0 as well. All of these then get the same "no longer open"
    // answer as an unknown id.
    int64_t requestId = 0;
    try {
        size_t used = 0;
        requestId = std::stoll(s, &used);
        if (used != s.size()) requestId = 0;
    } catch (const std::exception&) {
        requestId = 0;
    }
    // The request must be one from that player to this one, still open.
    bool open = false;
    for (const store::BuddyRequest& r : store_.pendingRequestsTo(session.playerId))
        if (r.requestId == requestId && r.from.id == from) open = true;
    // The store is asked only once the request was found in this player's own pending list, so an
    // id addressed to someone else is refused. A false from the store gets the same message, and
    // accepted = 0 is passed on as a refusal of the request.
    if (!open || !store_.answerBuddyRequest(requestId, session.playerId, accepted == 1))
        throw RequestError("This buddy request is no longer open.");
    reply(sid, transport::en::handelBuddyReq, {{"_id", from}, {"accepted", accepted}});
}

void GameServer::onRemoveBuddy(const std::string& sid, Session& session, const json& data) {
    const std::string other = requireId(data, "BuId");
    if (!store_.removeBuddy(session.playerId, other)) throw RequestError("This player is not your buddy.");
    reply(sid, transport::en::removeBuddy, {{"BuId", other}});
}

// Works in three stages: check the request against the table the player really sits at, narrow the
// list to buddies who may be invited, then push. Buddies online here are counted at once; if
// others may be on another node, the reply is put off until each of those deliveries has reported.
void GameServer::onInvitePrivateTable(const std::string& sid, Session& session, const json& data) {
    const std::string tableId = requireString(data, "tableId");
    const std::string joinCode = requireString(data, "joinCode");
    requireString(data, "gameType");  // the table says what kind it is, not the request
    auto ids = data.find("BuId");
    if (ids == data.end() || !ids->is_array()) throw fieldError("BuId", "must be a list of players");
    // Counts the raw entries, before duplicates are dropped: 51 copies of one id are refused too.
    if (ids->size() > kMaxInvitees) throw RequestError("Too many buddies in one invitation.");
    Table* table = tables_.tableOf(session.playerId);
    if (!table || table->id() != tableId) throw RequestError("You are not seated at this table.");
    if (!table->isPrivate()) throw RequestError("Only private tables take invitations.");
    if (table->joinCode() != joinCode) throw RequestError("This is not the table's join code.");
    const store::PlayerRecord me = currentPlayer(session);
    // Only buddies are invited, each once, and never someone already at the table.
    std::vector<std::string> invited;
    for (const json& id : *ids) {
        // One entry that is not a string refuses the whole request. Nothing has been pushed yet,
        // because sending starts only after this loop.
        if (!id.is_string()) throw fieldError("BuId", "must be a list of players");
        const std::string buddy = id.get<std::string>();
        if (std::find(invited.begin(), invited.end(), buddy) != invited.end()) continue;
        if (buddy == session.playerId || table->seatOf(buddy)) continue;
        // Strangers are skipped without an error. If nobody is left, invited is empty and the
        // player gets kNoneOnline below.
        if (!store_.areBuddies(session.playerId, buddy)) continue;
        invited.push_back(buddy);
    }
    const json invitation = {{"joinCode", table->joinCode()}, {"un", me.name}, {"gameType", "Private Table"}};
    int online = 0;
    std::vector<std::string> elsewhere;  // not here: perhaps on another node
    for (const std::string& buddy : invited) {
        if (isOnline(buddy)) {
            pushToPlayer(buddy, transport::en::invitePrivateTableReq, invitation);
            ++online;
        } else if (bus_) {
            elsewhere.push_back(buddy);
        }
    }
    // The order of the test matters: elsewhere is filled only when bus_ is set, so a null bus_
    // always means an empty list and is never dereferenced here.
    if (elsewhere.empty() || !bus_->reachable()) {
        // An unreachable bus is an error only if nobody was reached here. With two buddies online
        // on this node and one elsewhere, the answer is simply invited = 2.
        if (online == 0) throw RequestError(elsewhere.empty() ? kNoneOnline : kOtherNodeUnreachable);
        reply(sid, transport::en::invitePrivateTable, {{"invited", online}});
        return;
    }
    // The answer counts who was reached, so it waits for the other nodes.
    struct Tally {
        int reached;
        size_t waiting;
        bool unreachable = false;  // some node could not be asked: not the same as nobody online
    };
    // Shared by all the callbacks, since they may run after this method has returned. waiting
    // starts at the full number before the first push, so a callback that runs at once cannot
    // finish the count early: with one buddy reached here and three elsewhere it starts at {1, 3}.
    auto tally = std::make_shared<Tally>(Tally{online, elsewhere.size()});
    for (const std::string& buddy : elsewhere)
        pushToPlayer(buddy, transport::en::invitePrivateTableReq, invitation,
                     [this, sid, tally](PlayerBus::Delivery delivery) {
                         if (delivery == PlayerBus::Delivery::Reached) ++tally->reached;
                         if (delivery == PlayerBus::Delivery::Unreachable) tally->unreachable = true;
                         // The count goes down in every callback, before the session is looked at,
                         // and only the last one goes on to answer. If the player has left by
                         // then, there is nobody to reply to.
                         if (--tally->waiting > 0 || !sessions_.count(sid)) return;
                         asked_.push_back({sid, transport::en::invitePrivateTable});
                         answerGuarded(sid, transport::en::invitePrivateTable, [&] {
                             // reached includes the buddies counted on this node, so an error goes
                             // out only when no one got the invitation. One unreachable node is
                             // enough to choose the other message, because the buddies there may
                             // well be online.
                             if (tally->reached == 0)
                                 throw RequestError(tally->unreachable ? kOtherNodeUnreachable : kNoneOnline);
                             reply(sid, transport::en::invitePrivateTable, {{"invited", tally->reached}});
                         });
                     });
}

void GameServer::onContests(const std::string& sid, Session&, const json&) {
    // The local server runs no contests; the answer says so rather than failing.
    reply(sid, transport::en::GACHL, json::array());
}

}  // namespace server::game
