// tonk-server: the local game server. Serves the configuration document and the socket.io
// endpoint on one port until SIGINT or SIGTERM.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <ctime>
#include <string>
#include <vector>

#include "server/bus/bus_address.h"
#include "server/ops/admin_command.h"
#include "server/server_app.h"
#include "server/social/maintenance_store.h"
#include "server/store/database.h"
#include "server/store/database_target.h"
#include "server/store/player_store.h"

namespace {

const char* kUsage =
    "Usage: tonk-server [options]\n"
    "  --settings FILE  settings JSON (default: the shipped server/settings.default.json)\n"
    "  --db FILE|URI    player database: an SQLite file, or a postgresql://user:password@host/db\n"
    "                   URI (overrides the settings' \"database\"; default:\n"
    "                   $XDG_DATA_HOME/tonk-table/server.db)\n"
    "  --port N         port to listen on (overrides the settings; 0 picks a free one)\n"
    "  --host ADDRESS   address to listen on (overrides the settings; default 127.0.0.1)\n"
    "  --tls-cert FILE  PEM certificate chain: serve https:// and wss:// only (needs --tls-key)\n"
    "  --tls-key FILE   PEM private key of that certificate, without a pass phrase\n"
    "  --web-root DIR   the browser build to serve at /play/ (default: the build's web folder\n"
    "                   when it exists)\n"
    "  --log-format plain|json\n"
    "                   log lines as text (the default) or one JSON object per line\n"
    "  --store-key-file FILE\n"
    "                   the store's public key, read at each purchase (overrides the settings'\n"
    "                   storePublicKeyFile; e.g. the local store of a client run with --prefs-dir)\n"
    "  --bus redis://HOST:PORT[/DB]\n"
    "                   join the other nodes of a cluster through that Redis (overrides the\n"
    "                   settings' bus)\n"
    "  --maintenance START END [MESSAGE]\n"
    "                   announce a maintenance window in the database and exit; a running\n"
    "                   server tells its players within seconds. START and END are UTC\n"
    "                   (2026-12-24T18:30:00Z) or now+MINUTES\n"
    "  --maintenance-off  cancel the announced window and exit\n"
    "  admin ...        the operator's command on the database (tonk-server admin --help)\n"
    "  --help           show this text\n";

std::string defaultDatabasePath() {
    namespace fs = std::filesystem;
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) base = fs::path(home) / ".local" / "share";
    else base = fs::current_path();
    return (base / "tonk-table" / "server.db").string();
}

bool parsePort(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    port = std::stoi(text);
    return port <= 65535;
}

// The operator's command: writes the window where the running server looks for it.
// An SQLite file's folder is made when missing; a PostgreSQL database is the operator's to create.
void makeFolderOf(const std::string& databaseTarget) {
    if (server::store::isPostgresUri(databaseTarget)) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(databaseTarget).parent_path(), ec);
}

int setMaintenance(const std::string& databasePath, const std::vector<std::string>& window) {
    namespace social = server::social;
    try {
        makeFolderOf(databasePath);
        server::store::PlayerStore players(databasePath);
        social::MaintenanceStore store(players.database());
        if (window.empty()) {
            store.cancel();
            std::cout << "maintenance cancelled\n";
            return 0;
        }
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        const auto start = social::parseUtc(window[0], now);
        const auto end = social::parseUtc(window[1], now);
        if (!start || !end) {
            std::cerr << "tonk-server: START and END must be UTC times like 2026-12-24T18:30:00Z or now+MINUTES\n";
            return 2;
        }
        if (social::utcSeconds(*end) <= social::utcSeconds(*start)) {
            std::cerr << "tonk-server: END must come after START\n";
            return 2;
        }
        store.announce(*start, *end, window.size() > 2 ? window[2] : "");
        std::cout << "maintenance announced from " << *start << " to " << *end << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "tonk-server: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "admin") {
        const std::vector<std::string> args(argv + 2, argv + argc);
        if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
            std::cout << server::ops::kAdminUsage;
            return 0;
        }
        return server::ops::runAdmin(args, defaultDatabasePath(), std::cout, std::cerr);
    }
    std::string settingsPath = TONK_DEFAULT_SERVER_SETTINGS;
    std::string databasePath;
    std::string host;
    std::string tlsCert;
    std::string tlsKey;
    std::string webRoot;
    std::string storeKeyFile;
    std::string bus;
    std::string logFormat;
    int port = -1;
    bool maintenanceCommand = false;
    std::vector<std::string> window;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--settings" && hasValue) {
            settingsPath = argv[++i];
        } else if (arg == "--db" && hasValue) {
            databasePath = argv[++i];
        } else if (arg == "--host" && hasValue) {
            host = argv[++i];
        } else if (arg == "--tls-cert" && hasValue) {
            tlsCert = argv[++i];
        } else if (arg == "--tls-key" && hasValue) {
            tlsKey = argv[++i];
        } else if (arg == "--web-root" && hasValue) {
            webRoot = argv[++i];
        } else if (arg == "--log-format" && hasValue) {
            logFormat = argv[++i];
            if (server::LogFormat format; !server::parseLogFormat(logFormat, format)) {
                std::cerr << "tonk-server: --log-format takes plain or json\n";
                return 2;
            }
        } else if (arg == "--store-key-file" && hasValue) {
            storeKeyFile = argv[++i];
        } else if (arg == "--bus" && hasValue) {
            bus = argv[++i];
        } else if (arg == "--maintenance" && i + 2 < argc) {
            maintenanceCommand = true;
            window = {argv[i + 1], argv[i + 2]};
            i += 2;
            if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) window.push_back(argv[++i]);
        } else if (arg == "--maintenance-off") {
            maintenanceCommand = true;
            window.clear();
        } else if (arg == "--port" && hasValue) {
            if (!parsePort(argv[++i], port)) {
                std::cerr << "tonk-server: --port needs a number from 0 to 65535\n";
                return 2;
            }
        } else {
            std::cerr << "tonk-server: unknown or incomplete option " << arg << "\n" << kUsage;
            return 2;
        }
    }

    server::SettingsResult loaded = server::loadSettingsFile(settingsPath);
    if (!loaded.ok()) {
        std::cerr << "tonk-server: " << loaded.error << "\n";
        return 1;
    }
    server::ServerSettings settings = loaded.settings;
    if (databasePath.empty()) databasePath = settings.database;
    if (databasePath.empty()) databasePath = defaultDatabasePath();
    if (maintenanceCommand) return setMaintenance(databasePath, window);
    if (port >= 0) settings.port = static_cast<uint16_t>(port);
    if (!host.empty()) settings.host = host;
    if (!tlsCert.empty()) settings.tlsCert = tlsCert;
    if (!tlsKey.empty()) settings.tlsKey = tlsKey;
    if (!webRoot.empty()) settings.webRoot = webRoot;
    std::error_code noWebBuild;
    if (settings.webRoot.empty() && std::filesystem::is_directory(TONK_DEFAULT_WEB_ROOT, noWebBuild))
        settings.webRoot = TONK_DEFAULT_WEB_ROOT;
    if (!storeKeyFile.empty()) settings.economy.storePublicKeyFile = storeKeyFile;
    if (!bus.empty()) {
        const server::bus::BusAddressResult address = server::bus::parseBusAddress(bus);
        if (!address.ok()) {
            std::cerr << "tonk-server: --bus: " << address.error << "\n";
            return 2;
        }
        settings.bus = bus;
    }
    if (!logFormat.empty()) settings.logFormat = logFormat;
    server::LogFormat format = server::LogFormat::Plain;
    server::parseLogFormat(settings.logFormat, format);  // checked with the settings
    server::setLogFormat(format);

    // Signals are taken by sigwait below, so every thread must have them blocked.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        makeFolderOf(databasePath);
        server::ServerApp app(settings, databasePath);
        const uint16_t bound = app.start();
        const char* scheme = settings.tlsCert.empty() ? "http://" : "https://";
        server::logLine("tonk-server listening on " + std::string(scheme) + settings.host + ":" +
                        std::to_string(bound) + " (database " + server::store::shownTarget(databasePath) + ")");
        server::logLine(settings.webRoot.empty()
                            ? "no browser build to serve at /play/ (build it, or give --web-root DIR)"
                            : "the browser build: " + std::string(scheme) + settings.host + ":" +
                                  std::to_string(bound) + "/play/");
        int received = 0;
        sigwait(&signals, &received);
        server::logLine("stopping");
        app.stop();
    } catch (const std::exception& e) {
        std::cerr << "tonk-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
