// Login, profiles, buddy lists and the leaderboard: the requests of the lobby.
#include <algorithm>
#include <cctype>

#include "protocol/event_codes.h"
#include "server/game/game_server.h"
#include "server/game/request_fields.h"
#include "server/random_ids.h"
#include "server/social/player_levels.h"

namespace server::game {

using nlohmann::json;

namespace {

// Caps the global list; the friends list is as long as the player's buddies plus one.
constexpr int kLeaderboardRows = 50;
constexpr size_t kMaxFidBytes = 128;
constexpr size_t kMaxNameBytes = 48;
constexpr size_t kMaxEmailBytes = 254;

// The title shown beside a player's level on the leaderboard.
std::string rankTitle(int64_t level) {
    // Tested from the top down, so each bound belongs to the higher title: 15 is expert, 14
    // amateur, 4 student.
    if (level >= 30) return "master";
    if (level >= 15) return "expert";
    if (level >= 5) return "amateur";
    return "student";
}

json leaderboardRow(const store::PlayerRecord& p) {
    return {{"_id", p.id},  {"un", p.name},     {"rank", rankTitle(p.lvc)},
            {"lvc", p.lvc}, {"Chips", p.chips}, {"pp", p.pp}};
}

// Cuts a UTF-8 text to at most `limit` bytes without splitting a character.
std::string capped(std::string text, size_t limit) {
    if (text.size() <= limit) return text;
    // text[end] is the first byte to be cut. While it is a continuation byte (10xxxxxx) the cut
    // would fall inside a character, so it moves back to that character's start: with limit 48 and
    // a two-byte character at bytes 47 and 48, end becomes 47 and the character goes whole.
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

std::string trimmed(const std::string& text) {
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    auto begin = std::find_if(text.begin(), text.end(), notSpace);
    // For text of nothing but spaces, begin is the end of the text and this is its start, so the
    // comparison below fails and the result is empty.
    auto end = std::find_if(text.rbegin(), text.rend(), notSpace).base();
    return begin < end ? std::string(begin, end) : std::string();
}

}  // namespace

// Turns a socket into a logged-in player: checks the fid, gets the account from the store, settles
// which socket holds the player, lifts a pending seat hold, then answers. The maps are settled
// before the reply, so the answer describes a player who is already online here.
void GameServer::onLogin(const std::string& sid, Session& session, const json& data) {
    // Trimmed before the checks, so a fid of spaces counts as missing and the length limit applies
    // to the text that is stored.
    const std::string fid = trimmed(requireString(data, "fid"));
    if (fid.empty()) throw fieldError("fid", "is missing");
    if (fid.size() > kMaxFidBytes) throw fieldError("fid", "is too long");
    // Checked before loginOrCreate, so a banned fid gets no account made for it.
    if (operators_.bannedFid(fid)) throw RequestError(kBannedMessage);
    store::NewPlayer fresh;
    fresh.fid = fid;
    // Names are shown on every seat and list: keep them to a size the screens can hold.
    fresh.name = capped(trimmed(optionalString(data, "un").value_or("")), kMaxNameBytes);
    fresh.email = capped(trimmed(optionalString(data, "email").value_or("")), kMaxEmailBytes);
    fresh.pp = std::to_string(randomInt(1, settings_.avatarCount));
    fresh.chips = settings_.newPlayerChips;
    fresh.diamonds = settings_.newPlayerDiamonds;
    const store::PlayerRecord player = store_.loginOrCreate(fresh);

    // One connection per player: a second login takes the player over from the first socket,
    // and a socket that logs in as someone else lets go of its previous player.
    if (!session.playerId.empty() && session.playerId != player.id) {
        auto previous = onlinePlayers_.find(session.playerId);
        // The old player is taken offline only if this socket still holds them. If another socket
        // has taken them over since, they stay online there.
        if (previous != onlinePlayers_.end() && previous->second == sid) {
            playerOffline(session.playerId);
            if (tables_.tableOf(session.playerId)) holdSeat(session.playerId);
        }
    }
    auto existing = onlinePlayers_.find(player.id);
    // The earlier socket keeps its session, but with no player in it, so it no longer speaks for
    // this one. A repeated login on the same socket skips this.
    if (existing != onlinePlayers_.end() && existing->second != sid) {
        auto other = sessions_.find(existing->second);
        if (other != sessions_.end()) other->second.playerId.clear();
    }
    session.playerId = player.id;
    playerOnline(player.id, sid);
    auto hold = seatHolds_.find(player.id);
    // The player is back in time: the scheduled job has to be cancelled before its handle is
    // erased, or it would still run against a seat that is in use again.
    if (hold != seatHolds_.end()) {
        scheduler_.cancel(hold->second);
        seatHolds_.erase(hold);
    }

    // The wire names differ from the record's: Coins carries the diamonds.
    json answer = {{"_id", player.id},
                   {"fid", player.fid},
                   {"un", player.name},
                   {"Chips", player.chips},
                   {"Coins", player.diamonds},
                   {"lvc", player.lvc},
                   {"ulp", player.ulp},
                   {"tlp", social::levelProgress(player.lvc, player.ulp).tlp},
                   {"tonkcount", player.tonkcount},
                   {"pp", player.pp},
                   {"hw", player.hw},
                   {"thp", player.thp}};
    economy_.fillLogin(player.id, answer);
    // Present only when the player still has a seat, which tells the client there is a table to go
    // back to.
    if (const Table* table = tables_.tableOf(player.id)) answer["tbid"] = table->id();
    reply(sid, transport::en::GL, answer);
}

// Answers from one of two sources: a bot at the asker's own table from the table's memory, at
// once, and everyone else from the store through answerRead.
void GameServer::onProfile(const std::string& sid, Session& session, const json& data) {
    const std::string uid = requireString(data, "uid");
    // A bot exists only at its table; its card shows what the table knows of it.
    if (Table* table = tables_.tableOf(session.playerId)) {
        // A human at the table fails the isBot test and falls through to the stored profile, as
        // does a uid that has no seat here.
        if (std::optional<int> si = table->seatOf(uid); si && table->player(*si)->isBot) {
            const SeatedPlayer& bot = *table->player(*si);
            reply(sid, transport::en::MP,
                  {{"_id", bot.id},
                   {"un", bot.name},
                   {"Chips", bot.chips},
                   {"hw", 0},
                   {"thp", 0},
                   {"pp", bot.pp},
                   {"if", 0},
                   {"rank", "-"},
                   {"tonkcount", 0},
                   {"lvc", 0},
                   {"ulp", 0},
                   {"tlp", social::pointsToNextLevel(0)}});
            return;
        }
    }
    // The reader below keeps copies of both ids and does not touch the session, so it does not
    // depend on what the session holds when it runs.
    const std::string asker = session.playerId;
    answerRead(sid, session, transport::en::MP, [uid, asker](store::PlayerQueries& players) -> json {
        std::optional<store::PlayerRecord> player = players.findById(uid);
        if (!player) throw RequestError("This player was not found.");
        // Nobody is their own buddy, so for one's own profile the query is skipped and the flag is
        // 0.
        const bool isSelf = uid == asker;
        return {{"_id", player->id},
                {"un", player->name},
                {"Chips", player->chips},
                {"hw", player->hw},
                {"thp", player->thp},
                {"pp", player->pp},
                {"if", (!isSelf && players.areBuddies(asker, uid)) ? 1 : 0},
                {"rank", players.chipsRank(uid)},
                {"tonkcount", player->tonkcount},
                {"lvc", player->lvc},
                {"ulp", player->ulp},
                {"tlp", social::levelProgress(player->lvc, player->ulp).tlp}};
    });
}

// io starts as what this node knows; replyWithPresence may raise a 0 to 1 for buddies connected
// elsewhere.
void GameServer::onBuddyList(const std::string& sid, Session& session, const json&) {
    json list = json::array();
    for (const store::PlayerRecord& buddy : store_.buddiesOf(session.playerId))
        list.push_back(
            {{"_id", buddy.id}, {"un", buddy.name}, {"pp", buddy.pp}, {"s", ""}, {"io", isOnline(buddy.id) ? 1 : 0}});
    replyWithPresence(sid, transport::en::buddyList, std::move(list));
}

// Same row shape as the buddy list, except that s carries the request's number, while _id is the
// player who sent it.
void GameServer::onBuddyNotification(const std::string& sid, Session& session, const json&) {
    json list = json::array();
    for (const store::BuddyRequest& request : store_.pendingRequestsTo(session.playerId))
        list.push_back({{"_id", request.from.id},
                        {"un", request.from.name},
                        {"pp", request.from.pp},
                        {"s", std::to_string(request.requestId)},
                        {"io", isOnline(request.from.id) ? 1 : 0}});
    replyWithPresence(sid, transport::en::buddyNotification, std::move(list));
}

void GameServer::replyWithPresence(const std::string& sid, const std::string& en, json list) {
    std::vector<std::string> elsewhere;
    for (const json& entry : list)
        if (entry["io"] == 0) elsewhere.push_back(entry["_id"]);
    // With everyone online here, or no bus to ask, the list goes out at once; without the bus,
    // players on other nodes show as offline.
    if (elsewhere.empty() || !bus_ || !bus_->reachable()) {
        reply(sid, en, list);
        return;
    }
    // Answered in a later group, once Redis has said who the other nodes hold.
    asked_.pop_back();
    // The list is captured by value because the handler has returned by the time the answer comes;
    // mutable lets the callback correct its own copy.
    bus_->whoIsOnline(std::move(elsewhere), [this, sid, en, list](const std::set<std::string>& online) mutable {
        // The socket may have closed during the wait, and then there is nobody to answer.
        if (!sessions_.count(sid)) return;
        for (json& entry : list)
            if (online.count(entry["_id"].get<std::string>())) entry["io"] = 1;
        // Puts back the entry removed before asking, and does so ahead of reply(), so a late
        // answer is sent under the same conditions as a direct one.
        asked_.push_back({sid, en});
        reply(sid, en, list);
    });
}

void GameServer::onLeaderboard(const std::string& sid, Session& session, const json& data) {
    const std::string type = requireString(data, "type");
    // Refused here, before a read is started, so the reader has just two cases to tell apart.
    if (type != "global" && type != "friends") throw RequestError("Unknown leaderboard type \"" + type + "\".");
    const std::string playerId = session.playerId;
    answerRead(sid, session, transport::en::LB, [type, playerId](store::PlayerQueries& players) {
        json rows = json::array();
        std::vector<store::PlayerRecord> listed;
        if (type == "global") {
            listed = players.richest(kLeaderboardRows);
        } else {
            // The player and their buddies, richest first.
            listed = players.buddiesOf(playerId);
            // buddiesOf does not include the player, who is added last. The sort is stable, so on
            // equal chips buddies come first: buddies with 900 and 500 and a player with 500 give
            // 900, the buddy's 500, the player's 500.
            listed.push_back(accountOf(players, playerId));
            std::stable_sort(listed.begin(), listed.end(),
                             [](const auto& a, const auto& b) { return a.chips > b.chips; });
        }
        for (const store::PlayerRecord& p : listed) rows.push_back(leaderboardRow(p));
        return rows;
    });
}

}  // namespace server::game
