#pragma once
// What the state and connection code ask of screens that live in higher layers (loading overlays,
// the alert box, the dashboard, the table, advertising). Each screen fills its hooks when it is
// created; an empty hook does nothing.
#include <functional>
#include <string>

struct ScreenHooks {
    // Preloader::EnablePreloader(seconds) / DisablePreloader(), and the table's playPreloader.
    std::function<void(float seconds)> enablePreloader;
    std::function<void()> disablePreloader;
    std::function<void()> disablePlayPreloader;
    // The error alert: an AlertUI titled "Alert" with the server's message and button group 2,
    // over the table while it is showing, over the dashboard otherwise.
    std::function<void(const std::string& message)> errorAlert;
    // DashboardUI::DashboardDataUI(): refresh the header from GS::player.myProfile.
    std::function<void()> dashboardDataUI;
    // PlayUI::ClearResetTable(bool).
    std::function<void(bool)> clearResetTable;
    // AdmobManagar::ShowInterstial().
    std::function<void()> showInterstial;
    // The maintenance line of the dashboard and of the table ("" clears it).
    std::function<void(const std::string&)> dashboardMaintenanceText;
    std::function<void(const std::string&)> playMaintenanceText;
    // The app is older than the server's minimum: tell the player and offer the store page.
    std::function<void(const std::string& storeLink)> updateRequired;
    // The configuration cannot be fetched; called again with "" once it arrives.
    std::function<void(const std::string& message)> serverUnreachable;
};
