// The maintenance window: watched in the store, where the operator's command writes it, and
// pushed to every player online ("MMOF") when it changes. The same look finds the operator's
// other decisions.
#include "protocol/event_codes.h"
#include "server/game/game_server.h"

namespace server::game {

void GameServer::watchMaintenance(double pollSeconds) {
    const social::MaintenanceWindow window = maintenance_.current();
    maintenanceRevision_ = window.revision;
    maintenancePoll_ = pollSeconds;
    // A window announced before this start is already the one to tell new clients.
    if (window.revision > 0 && onMaintenanceChanged) onMaintenanceChanged(window);
    watchOperator();
    scheduler_.after(maintenancePoll_, [this] { checkMaintenance(); });
}

void GameServer::checkMaintenance() {
    try {
        const social::MaintenanceWindow window = maintenance_.current();
        if (window.revision != maintenanceRevision_) {
            maintenanceRevision_ = window.revision;
            log_(window.announced ? "maintenance announced from " + window.start + " to " + window.end
                                  : std::string("maintenance cancelled"));
            if (onMaintenanceChanged) onMaintenanceChanged(window);
            const nlohmann::json keys = window.configKeys();
            for (const auto& [playerId, sid] : onlinePlayers_) reply(sid, transport::en::MMOF, keys);
        }
    } catch (const store::StoreUnavailable&) {
        // The connection says once that the database is gone and once that it is back.
    } catch (const store::StoreError& e) {
        log_({LogLevel::Warning, std::string("maintenance window unreadable: ") + e.what()});
    }
    try {
        checkOperatorActions();
    } catch (const std::exception& e) {
        log_({LogLevel::Warning, std::string("the operator's decisions unreadable: ") + e.what()});
    }
    scheduler_.after(maintenancePoll_, [this] { checkMaintenance(); });
}

}  // namespace server::game
