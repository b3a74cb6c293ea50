// Finding, creating, joining and leaving tables, and the bots that fill empty public seats.
#include <algorithm>
#include <array>
#include <cmath>

#include "protocol/event_codes.h"
#include "server/game/game_server.h"
#include "server/game/request_fields.h"
#include "server/random_ids.h"

namespace server::game {

using nlohmann::json;

namespace {

constexpr std::array<const char*, 12> kBotNames = {"Ava",  "Leo",  "Mia", "Noah", "Zoe", "Eli",
                                                   "Ruby", "Owen", "Ivy", "Jude", "Nia", "Theo"};

// Returns quietly when the value is allowed and otherwise throws the refusal that names the field.
void requireOneOf(int64_t value, std::initializer_list<int64_t> allowed, const char* key, const char* what) {
    for (int64_t a : allowed)
        if (value == a) return;
    throw fieldError(key, what);
}

void requireOneOf(const std::string& value, std::initializer_list<const char*> allowed, const char* key,
                  const char* what) {
    for (const char* a : allowed)
        if (value == a) return;
    throw fieldError(key, what);
}

}  // namespace

// Reads and checks the whole request before returning, and throws at the first bad field. The
// callers run it before they touch the current table, so a refused request never costs a player
// the seat.
TableTerms GameServer::readTerms(const json& data, const store::PlayerRecord& player) const {
    TableTerms terms;
    terms.bv = requireInt(data, "bv");
    if (terms.bv < 1) throw fieldError("bv", "must be at least 1");
    const int64_t ms = requireInt(data, "ms");
    // Checked as a 64-bit number before it is narrowed: 4294967298 would otherwise commonly wrap
    // to 2 and pass.
    requireOneOf(ms, {2, 4}, "ms", "must be 2 or 4");
    terms.ms = static_cast<int>(ms);
    terms.mode = requireString(data, "mode");
    requireOneOf(terms.mode, {"normal", "express"}, "mode", "must be normal or express");
    const int64_t manaa = requireInt(data, "manaa");
    requireOneOf(manaa, {51, 81}, "manaa", "must be 51 or 81");
    terms.manaa = static_cast<int>(manaa);
    terms.gameType = requireString(data, "gameType");
    requireOneOf(terms.gameType, {"freePlay", "chipsPlay"}, "gameType", "must be freePlay or chipsPlay");
    // A request without the field counts as 0, no gift choice.
    const int64_t isdrink = optionalInt(data, "isdrink").value_or(0);
    requireOneOf(isdrink, {0, 1}, "isdrink", "must be 0 or 1");
    terms.isdrink = static_cast<int>(isdrink);
    if (terms.gameType == "chipsPlay" && player.chips < terms.bv)
        throw NotEnoughChips("You need at least " + std::to_string(terms.bv) + " chips to sit at this table.");
    return terms;
}

void GameServer::onSeatPublic(const std::string& sid, Session& session, const json& data) {
    const store::PlayerRecord player = currentPlayer(session);
    const TableTerms terms = readTerms(data, player);
    if (Table* current = tables_.tableOf(player.id)) {
        // Asking again for the same kind of public table returns the player to the seat already
        // held instead of leaving a running game.
        if (!current->isPrivate() && current->terms() == terms) {
            reply(sid, transport::en::GT, play_.snapshotFor(*current, player.id));
            return;
        }
        leaveTable(*current, player.id);
    }
    // Joins a waiting table with the same terms if there is one, and opens a new one otherwise.
    Table* table = tables_.findOpenPublic(terms);
    seatAt(sid, table ? *table : tables_.create(terms, false), player);
}

void GameServer::onMakePrivate(const std::string& sid, Session& session, const json& data) {
    const store::PlayerRecord player = currentPlayer(session);
    const TableTerms terms = readTerms(data, player);
    if (Table* current = tables_.tableOf(player.id)) leaveTable(*current, player.id);
    seatAt(sid, tables_.create(terms, true), player);
}

void GameServer::onJoinPrivate(const std::string& sid, Session& session, const json& data) {
    const std::string code = requireString(data, "joinCode");
    const store::PlayerRecord player = currentPlayer(session);
    // Comes before the lookup, so while a wait lasts even a right code is refused.
    checkJoinAttempts(session);
    Table* table = tables_.byJoinCode(code);
    if (!table) {
        wrongJoinCode(session);
        throw RequestError("No private table has this join code.");
    }
    Table* current = tables_.tableOf(player.id);
    // Comes before the full-table check, or a player already seated at a full table would be
    // turned away from it.
    if (current == table) {
        reply(sid, transport::en::GT, play_.snapshotFor(*table, player.id));
        return;
    }
    // The free seat and the stake are checked before the old table is left, so a refusal here
    // keeps the player where they were.
    if (!table->freeSeat()) throw RequestError("This table is full.");
    if (table->terms().gameType == "chipsPlay" && player.chips < table->terms().bv)
        throw NotEnoughChips("You need at least " + std::to_string(table->terms().bv) + " chips to sit at this table.");
    if (current) leaveTable(*current, player.id);
    seatAt(sid, *table, player);
}

void GameServer::onRejoin(const std::string& sid, Session& session, const json& data) {
    const std::string tbid = requireString(data, "tbid");
    // The table is found through the player, and the id sent only has to match it. Naming a table
    // where the player has no seat gives nothing.
    Table* table = tables_.tableOf(session.playerId);
    if (!table || table->id() != tbid) throw RequestError("This table is no longer running.");
    reply(sid, transport::en::GT, play_.snapshotFor(*table, session.playerId));
}

void GameServer::onLeave(const std::string& sid, Session& session, const json&) {
    Table* table = tables_.tableOf(session.playerId);
    if (!table) {
        // Already off every table (a repeated press, or the seat hold ran out): still answer
        // so the client goes back to the dashboard.
        reply(sid, transport::en::LT, {{"uid", session.playerId}, {"ap", 0}});
        return;
    }
    leaveTable(*table, session.playerId);
}

// Shared end of all the joins. The newcomer gets the whole table first, then the others hear of
// the arrival, and only then may the full table start its game.
void GameServer::seatAt(const std::string& sid, Table& table, const store::PlayerRecord& player) {
    SeatedPlayer seated;
    seated.id = player.id;
    seated.name = player.name;
    seated.pp = player.pp;
    seated.chips = player.chips;
    std::optional<int> si = tables_.seat(table, std::move(seated));
    if (!si) throw RequestError("This table is full.");
    reply(sid, transport::en::GT, play_.snapshotFor(table, player.id));
    const json joined = table.playerJson(*si);
    for (const std::string& other : table.humanIds())
        if (other != player.id) pushToPlayer(other, transport::en::JT, joined);
    play_.seatsChanged(table);
    armBotTimer(table.id());
}

void GameServer::leaveTable(Table& table, const std::string& playerId) {
    // Everyone seated hears it, the leaver included; the table may close with the last human.
    const std::vector<std::string> audience = table.humanIds();
    // Copied because the table may be gone after unseat; from there on it is looked up again by
    // id.
    const std::string tableId = table.id();
    // Must come before unseat: the game settles the leaver's part while the seat is still taken.
    play_.leaving(table, playerId);
    if (!tables_.unseat(table, playerId)) return;
    const Table* still = tables_.byId(tableId);
    const json left = {{"uid", playerId}, {"ap", still ? still->playerCount() : 0}};
    for (const std::string& id : audience) pushToPlayer(id, transport::en::LT, left);
    if (!still) {
        play_.tableClosed(tableId);
        auto timer = botTimers_.find(tableId);
        // A closed table must not leave a bot timer or its entry behind.
        if (timer != botTimers_.end()) {
            scheduler_.cancel(timer->second);
            botTimers_.erase(timer);
        }
    } else {
        play_.seatsChanged(*tables_.byId(tableId));
        armBotTimer(tableId);
    }
}

void GameServer::armBotTimer(const std::string& tableId) {
    const Table* table = tables_.byId(tableId);
    // At most one timer per table. A private or full table gets none, so this can be called after
    // any change of seats.
    if (!table || table->isPrivate() || !table->freeSeat() || botTimers_.count(tableId)) return;
    // The task keeps the table's id, not a pointer, since the table may close before it runs.
    botTimers_[tableId] = scheduler_.after(settings_.botWaitSeconds, [this, tableId] { fillSeatWithBot(tableId); });
}

void GameServer::fillSeatWithBot(const std::string& tableId) {
    // Cleared first, or the call to armBotTimer at the end would find the old entry and never arm
    // the next timer.
    botTimers_.erase(tableId);
    Table* table = tables_.byId(tableId);
    // Things may have changed during the wait: the table can be closed or full by now, and bots
    // are not added where no human sits.
    if (!table || table->isPrivate() || !table->freeSeat() || table->humanCount() == 0) return;
    SeatedPlayer bot;
    bot.id = "bot" + randomHex(21);
    bot.name = kBotNames[static_cast<size_t>(randomInt(0, static_cast<int>(kBotNames.size()) - 1))];
    bot.pp = std::to_string(randomInt(1, settings_.avatarCount));
    // Enough for many boots, so a bot never stops a game for want of chips.
    bot.chips = table->terms().bv * randomInt(50, 200);
    bot.isBot = true;
    std::optional<int> si = tables_.seat(*table, std::move(bot));
    if (!si) return;
    const json joined = table->playerJson(*si);
    for (const std::string& id : table->humanIds()) pushToPlayer(id, transport::en::JT, joined);
    play_.seatsChanged(*table);
    // One bot comes per wait, so a lone player at a table for four is joined by three bots after
    // three waits.
    armBotTimer(tableId);
}

namespace {

// The keys wrong codes are counted under: the player, and the address the player came from.
std::vector<std::string> joinKeys(const std::string& playerId, const std::string& address) {
    std::vector<std::string> keys = {"player " + playerId};
    // Without this test all players with no known address would share one count.
    if (!address.empty()) keys.push_back("address " + address);
    return keys;
}

}  // namespace

// The longest wait among the keys applies, so changing only the player or only the address does
// not shorten it.
void GameServer::checkJoinAttempts(const Session& session) {
    double wait = 0;
    for (const std::string& key : joinKeys(session.playerId, session.address))
        wait = std::max(wait, wrongCodes_.waitFor(key, scheduler_.now()));
    if (wait <= 0) return;
    // Rounded up so that the message never promises too little: 61 seconds reads "2 minutes", 60
    // or fewer "a minute".
    const int minutes = static_cast<int>(std::ceil(wait / 60));
    throw RequestError("Too many wrong codes. Try again in " +
                       (minutes <= 1 ? std::string("a minute") : std::to_string(minutes) + " minutes") + ".");
}

void GameServer::wrongJoinCode(const Session& session) {
    for (const std::string& key : joinKeys(session.playerId, session.address))
        wrongCodes_.failed(key, scheduler_.now());
}

void GameServer::holdSeat(const std::string& playerId) {
    // Runs when the hold ends. The entry is dropped first so that a later disconnect can start a
    // new hold, and a player who is back online keeps the seat.
    auto expire = [this, playerId] {
        seatHolds_.erase(playerId);
        if (isOnline(playerId)) return;
        if (Table* table = tables_.tableOf(playerId)) leaveTable(*table, playerId);
    };
    // With no hold time set, the check is made at once instead of through a timer.
    if (settings_.seatHoldSeconds <= 0) {
        expire();
        return;
    }
    // A hold already running is left as it is, so calling again does not lengthen it.
    if (seatHolds_.count(playerId)) return;
    seatHolds_[playerId] = scheduler_.after(settings_.seatHoldSeconds, expire);
}

}  // namespace server::game
