/*
 * Keeps the maintenance window in a single row and converts the instants that go into it.
 * announce() and cancel() both go through write(), which raises the revision, and a reader finds a
 * change by comparing the revision from current() with the last one it saw. announce() stores its
 * strings unchecked, so they should have passed through parseUtc first.
 */
#include "server/social/maintenance_store.h"

#include <cstdio>
#include <ctime>

namespace server::social {

using nlohmann::json;

json MaintenanceWindow::configKeys() const {
    json keys = {{"MMSFLAG", announced}};
    if (announced) {
        keys["MMSD"] = start;
        keys["MMED"] = end;
    }
    // The message does not depend on announced. After cancel(), which stores empty strings, only
    // MMSFLAG = false remains.
    if (!message.empty()) keys["MMMSG"] = message;
    return keys;
}

MaintenanceStore::MaintenanceStore(store::Database& db) : db_(db) {}

MaintenanceWindow MaintenanceStore::current() {
    store::Statement q =
        db_.prepare("SELECT announced, start, end_at, message, revision FROM maintenance WHERE id = 1");
    MaintenanceWindow w;
    // Without a row the defaults are returned with revision 0; the first write stores 1, so a
    // watcher sees it as a change.
    if (!q.step()) return w;
    w.announced = q.integer(0) != 0;
    w.start = q.text(1);
    w.end = q.text(2);
    w.message = q.text(3);
    w.revision = q.integer(4);
    return w;
}

void MaintenanceStore::announce(const std::string& start, const std::string& end, const std::string& message) {
    write(true, start, end, message);
}

// The row is kept rather than deleted, so the revision goes on rising; starting again at 1 could
// repeat a number a watcher has already seen.
void MaintenanceStore::cancel() { write(false, "", "", ""); }

void MaintenanceStore::write(bool announced, const std::string& start, const std::string& end,
                             const std::string& message) {
    store::Transaction tx(db_);
    db_.prepare(
           "INSERT INTO maintenance (id, announced, start, end_at, message, revision)"
           " VALUES (1, ?1, ?2, ?3, ?4, 1) ON CONFLICT(id) DO UPDATE SET announced = ?1,"
           " start = ?2, end_at = ?3, message = ?4, revision = maintenance.revision + 1")
        .bind(1, int64_t{announced ? 1 : 0})
        .bind(2, start)
        .bind(3, end)
        .bind(4, message)
        .run();
    tx.commit();
}

namespace {

std::string isoOf(std::time_t seconds) {
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

}  // namespace

std::optional<std::string> parseUtc(const std::string& text, int64_t nowSeconds) {
    if (text.rfind("now+", 0) == 0) {
        const std::string minutes = text.substr(4);
        // Six digits at most keep stoll and the product in range: "now+90" adds 5400 seconds, and
        // the largest value, 999999 minutes, adds 59999940.
        if (minutes.empty() || minutes.size() > 6 || minutes.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        return isoOf(static_cast<std::time_t>(nowSeconds + std::stoll(minutes) * 60));
    }
    int y, mo, d, h, mi, s, used = 0;
    char sep;
    // %n stores how many characters were read but is not counted in the result, so a full match
    // returns 7, not 8.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &y, &mo, &d, &sep, &h, &mi, &s, &used) != 7)
        return std::nullopt;
    const std::string rest = text.substr(static_cast<size_t>(used));
    if ((sep != 'T' && sep != ' ') || !(rest.empty() || rest == "Z")) return std::nullopt;
    // The widths in the scan are only upper limits, so "2026-1-5 7:00:00" gets this far; the
    // required length of 19 refuses it.
    if (used != 19 || y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || h < 0 ||
        mi < 0 || s < 0)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // timegm reads the fields as UTC whatever the local time zone, and normalises them: 2026-02-31
    // becomes 2026-03-03, which the comparison below then notices.
    const std::time_t seconds = timegm(&tm);
    const std::string iso = isoOf(seconds);
    // 31 February and the like roll over into another day: refused, not moved.
    if (iso.compare(0, 19, text.substr(0, 10) + "T" + text.substr(11, 8)) != 0) return std::nullopt;
    return iso;
}

// Needs the "T" form that parseUtc returns. Other text, the empty start or end of a cancelled
// window included, gives 0.
int64_t utcSeconds(const std::string& iso) {
    std::tm tm{};
    if (std::sscanf(iso.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec) != 6)
        return 0;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    return static_cast<int64_t>(timegm(&tm));
}

}  // namespace server::social
