#pragma once
// tonk-server in this process for tests that drive the whole client against it: the shipped
// settings (changed as the test needs), a free loopback port, the database in a fresh folder (or
// the one the test names: a PostgreSQL URI).
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "server/server_app.h"
#include "server/settings.h"
#include "tests/server/temp_dir.h"
#include "tests/support/headless_app.h"

namespace server::test {

class LocalServer {
public:
    // `adjust` changes the shipped settings before the start: short timers, no daily wheel...
    explicit LocalServer(const std::function<void(ServerSettings&)>& adjust = nullptr, std::string database = "")
        : database_(database.empty() ? dir_.file("players.db") : std::move(database)) {
        const char* source = std::getenv("TONK_SOURCE_DIR");
        SettingsResult parsed = loadSettingsFile(std::string(source ? source : ".") + "/server/settings.default.json");
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        settings_ = parsed.settings;
        settings_.host = "127.0.0.1";
        settings_.port = 0;
        // The shipped turn is long enough for a person to build a spread; a test waiting out a
        // timed-out turn keeps the short one it was written for.
        settings_.config["STT"] = 10;
        if (adjust) adjust(settings_);
        app_ = std::make_unique<ServerApp>(settings_, databasePath());
        port_ = app_->start();
    }
    ~LocalServer() { app_->stop(); }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    const ServerSettings& settings() const { return settings_; }
    ServerApp& app() { return *app_; }
    uint16_t port() const { return port_; }
    std::string url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    const std::string& databasePath() const { return database_; }

    // A headless client whose deployment settings find this server: its configuration document
    // and its internet probe.
    support::HeadlessApp::Options clientOptions() const {
        support::HeadlessApp::Options o;
        o.realNetwork = true;
        o.settings["chooseServer"] = {url("/config"), url("/config"), url("/config")};
        o.settings["_internetCheckUrl"] = url("/");
        return o;
    }

private:
    TempDir dir_;
    const std::string database_;
    ServerSettings settings_;
    std::unique_ptr<ServerApp> app_;
    uint16_t port_ = 0;
};

}  // namespace server::test
