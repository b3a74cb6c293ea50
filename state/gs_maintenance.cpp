// The maintenance countdown and the changes of the maintenance window the server announces.
#include <chrono>
#include <cmath>
#include <cstdio>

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
    else std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", whole / 3600 % 24, whole / 60 % 60, whole % 60);
    return text;
}

std::string GS::maintenanceLabel(double seconds) { return "Maintenance starts in " + countdownText(seconds); }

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

void GS::applyMaintenanceChange(const nlohmann::json& data) {
    connection._config.updateMMConfig(data);
    // The flag comes from the configuration of the start, unless the event carries it (a window
    // announced or called off while the game runs).
    if (data.is_object() && data.contains("MMSFLAG"))
        connection._config.MMSFLAG = BOOL_ParseAndGetValue(data, "MMSFLAG", connection._config.MMSFLAG);
    if (connection._config.MMSFLAG) {
        StartMaintananceTimer();
    } else if (maintenanceRoutine_.running()) {
        stopRoutine(maintenanceRoutine_);
        if (screens.dashboardMaintenanceText) screens.dashboardMaintenanceText("");
        if (screens.playMaintenanceText) screens.playMaintenanceText("");
    }
}
