/*
 * Tells a PostgreSQL URI from a file path by its prefix alone, and cuts passwords from a URI in
 * two passes: first in the user information, then among the query parameters.
 */
#include "server/store/database_target.h"

namespace server::store {

bool isPostgresUri(const std::string& target) {
    return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

std::string shownTarget(const std::string& target) {
    if (!isPostgresUri(target)) return target;
    const size_t authority = target.find("://") + 3;
    const size_t end = target.find_first_of("/?", authority);
    const std::string hosts = target.substr(authority, end == std::string::npos ? std::string::npos : end - authority);
    std::string shown = target;
    // The user information ends at the last '@' before the path; a password may itself hold '@'.
    const size_t at = hosts.rfind('@');
    if (at != std::string::npos) {
        const size_t colon = hosts.find(':');
        // For user:pw@db the colon is at 4 and the '@' at 7, so three characters go and user@db
        // stays. A colon after the '@' belongs to a port and is kept.
        if (colon != std::string::npos && colon < at) shown.erase(authority + colon, at - colon);
    }
    // A password given as a query parameter goes too.
    const size_t query = shown.find('?');
    if (query == std::string::npos) return shown;
    std::string kept = shown.substr(0, query);
    // Stays '?' until a parameter is kept, so ?password=x&a=1 becomes ?a=1, and a query of nothing
    // but a password loses its '?' too.
    char separator = '?';
    size_t from = query + 1;
    while (from <= shown.size()) {
        size_t next = shown.find('&', from);
        if (next == std::string::npos) next = shown.size();
        const std::string pair = shown.substr(from, next - from);
        if (!pair.empty() && pair.rfind("password=", 0) != 0) {
            kept += separator + pair;
            separator = '&';
        }
        from = next + 1;
    }
    return kept;
}

}  // namespace server::store
