// The maintenance countdown and the "MMOF" event that moves the maintenance window.
#include <chrono>
#include <cmath>
#include <cstdio>

#include "state/gs.h"

std::string GS::maintenanceLabel(double seconds) {
    // The span's hours of the day, minutes and seconds; whole days are not shown.
    const long long whole = static_cast<long long>(std::floor(seconds < 0 ? 0 : seconds));
    char text[64];
    std::snprintf(text, sizeof text, "Game under maintanance after : %02lld:%02lld:%02lld",
                  whole / 3600 % 24, whole / 60 % 60, whole % 60);
    return text;
}

void GS::StartMaintananceTimer() {
    startRoutine(maintenanceCountdown());
}

engine::Routine GS::maintenanceCountdown() {
    double count = _config.secondsUntilMaintenance(std::chrono::system_clock::now());
    while (count >= 0) {
        const std::string label = maintenanceLabel(count);
        if (screens.dashboardMaintenanceText) screens.dashboardMaintenanceText(label);
        if (screens.playMaintenanceText) screens.playMaintenanceText(label);
        count -= 1;
        co_await engine::WaitRealSeconds{1};
    }
    if (screens.dashboardMaintenanceText) screens.dashboardMaintenanceText("");
    if (screens.playMaintenanceText) screens.playMaintenanceText("");
    if (maintenancePrefeb) {
        if (auto parent = UIParent_.lock()) maintenancePrefeb(*parent);
    }
}

void GS::addMaintenanceCase() {
    setCase("MMOF", [this](const Reply& reply) {
        _config.updateMMConfig(reply.data);
        // The flag is not part of this event: it comes from the configuration of the start.
        if (_config.MMSFLAG) StartMaintananceTimer();
    });
}
