// The maintenance countdown and the "MMOF" event that moves the maintenance window.
#include <chrono>
#include <cmath>
#include <cstdio>

#include "protocol/event_codes.h"
#include "state/gs.h"

std::string GS::countdownText(double seconds) {
    // The span's hours of the day, minutes and seconds, after its whole days when there are any
    // (a window a day away must not read as one due within the hour).
    const long long whole = static_cast<long long>(std::floor(seconds < 0 ? 0 : seconds));
    const long long days = whole / 86400;
    char text[64];
    if (days > 0)
        std::snprintf(text, sizeof text, "%lld %s %02lld:%02lld:%02lld", days, days == 1 ? "day" : "days",
                      whole / 3600 % 24, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", whole / 3600 % 24, whole / 60 % 60, whole % 60);
    return text;
}

std::string GS::maintenanceLabel(double seconds) { return "Game under maintanance after : " + countdownText(seconds); }

void GS::StartMaintananceTimer() {
    // One countdown at a time: a moved window replaces the running one.
    if (maintenanceRoutine_.running()) stopRoutine(maintenanceRoutine_);
    maintenanceRoutine_ = startRoutine(maintenanceCountdown());
}

engine::Routine GS::maintenanceCountdown() {
    double count = connection._config.secondsUntilMaintenance(std::chrono::system_clock::now());
    while (count >= 0) {
        const std::string label = maintenanceLabel(count);
        if (screens.dashboardMaintenanceText) screens.dashboardMaintenanceText(label);
        if (screens.playMaintenanceText) screens.playMaintenanceText(label);
        count -= 1;
        co_await engine::WaitRealSeconds{1};
    }
    if (screens.dashboardMaintenanceText) screens.dashboardMaintenanceText("");
    if (screens.playMaintenanceText) screens.playMaintenanceText("");
    if (templates.maintenancePrefeb) {
        if (auto parent = templates.UIParent_.lock()) templates.maintenancePrefeb(*parent);
    }
}

void GS::addMaintenanceCase() {
    setCase(transport::en::MMOF, [this](const Reply& reply) {
        connection._config.updateMMConfig(reply.data);
        // The flag comes from the configuration of the start, unless the event carries it (a
        // window announced or called off while the game runs).
        if (reply.data.is_object() && reply.data.contains("MMSFLAG"))
            connection._config.MMSFLAG = BOOL_ParseAndGetValue(reply.data, "MMSFLAG", connection._config.MMSFLAG);
        if (connection._config.MMSFLAG) {
            StartMaintananceTimer();
        } else if (maintenanceRoutine_.running()) {
            stopRoutine(maintenanceRoutine_);
            if (screens.dashboardMaintenanceText) screens.dashboardMaintenanceText("");
            if (screens.playMaintenanceText) screens.playMaintenanceText("");
        }
    });
}
