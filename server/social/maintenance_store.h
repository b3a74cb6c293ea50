#pragma once
// The announced maintenance window, kept in SQLite so the operator can change it from another
// process (tonk-server --maintenance ...) while the server runs; every change bumps a revision
// the running server watches.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/store/database.h"

namespace server::social {

struct MaintenanceWindow {
    bool announced = false;
    std::string start;  // ISO 8601 UTC ("2026-12-24T18:30:00Z"); empty when not announced
    std::string end;
    std::string message;
    int64_t revision = 0;  // 0: never set

    // The configuration keys the client reads: "MMSFLAG", "MMSD", "MMED", "MMMSG".
    nlohmann::json configKeys() const;
};

class MaintenanceStore {
public:
    // Its tables are in the file's schema (server/store/schema.cpp), set up by PlayerStore.
    explicit MaintenanceStore(store::Database& db);

    MaintenanceWindow current();
    // Announces a window (both instants in the form parseUtc gives back).
    void announce(const std::string& start, const std::string& end, const std::string& message);
    void cancel();

private:
    void write(bool announced, const std::string& start, const std::string& end, const std::string& message);
    store::Database& db_;
};

// An operator's instant as ISO 8601 UTC: "2026-12-24T18:30:00Z" (the "Z" may be left out, a space
// may stand for the "T") or "now+MINUTES". Nothing for anything else.
std::optional<std::string> parseUtc(const std::string& text, int64_t nowSeconds);
// Seconds since the epoch of an instant parseUtc gave back.
int64_t utcSeconds(const std::string& iso);

}  // namespace server::social
