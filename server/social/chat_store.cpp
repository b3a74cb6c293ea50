/*
 * Stores chat lines in one database table shared by all game tables and reads them back in pages.
 * The row id, not the time, sets the order: add() trims by it and recent() pages by it.
 */
#include "server/social/chat_store.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "server/store/returned_id.h"

namespace server::social {

std::string utcNowIso() {
    using namespace std::chrono;
    // One reading of the clock serves both parts; with two, the milliseconds could belong to the
    // next second.
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

ChatStore::ChatStore(store::Database& db) : db_(db) {}

ChatLine ChatStore::add(const std::string& tableId, const std::string& userId, const std::string& userName,
                        const std::string& msg) {
    ChatLine line{0, tableId, userId, userName, msg, utcNowIso()};
    store::Transaction tx(db_);
    store::Statement insert = db_.prepare(
        "INSERT INTO table_chat (table_id, user_id, user_name, msg, time)"
        " VALUES (?1, ?2, ?3, ?4, ?5) RETURNING id");
    insert.bind(1, tableId).bind(2, userId).bind(3, userName).bind(4, msg).bind(5, line.time);
    line.id = store::returnedId(insert);
    db_.prepare(
           "DELETE FROM table_chat WHERE table_id = ?1 AND id <= ?2 - ?3 AND id NOT IN"
           " (SELECT id FROM table_chat WHERE table_id = ?1 ORDER BY id DESC LIMIT ?3)")
        .bind(1, tableId)
        .bind(2, line.id)
        .bind(3, int64_t{kKeptPerTable})
        .run();
    tx.commit();
    return line;
}

std::vector<ChatLine> ChatStore::recent(const std::string& tableId, int limit, int64_t beforeId) {
    store::Statement q = db_.prepare(
        "SELECT id, table_id, user_id, user_name, msg, time FROM ("
        " SELECT * FROM table_chat WHERE table_id = ?1 AND (?2 <= 0 OR id < ?2)"
        " ORDER BY id DESC LIMIT ?3) AS latest ORDER BY id");
    q.bind(1, tableId).bind(2, beforeId).bind(3, int64_t{limit});
    std::vector<ChatLine> lines;
    while (q.step()) lines.push_back({q.integer(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5)});
    return lines;
}

}  // namespace server::social
