#include "server/server_app.h"

#include <mutex>

#include "server/bus/node_bus.h"
#include "server/config_document.h"
#include "server/game/game_loop.h"
#include "server/game/game_server.h"
#include "server/game/held_outbox.h"
#include "server/ops/metrics.h"
#include "server/ops/readiness.h"
#include "server/sio/socket_io_server.h"
#include "server/store/checkpointer.h"
#include "server/store/player_reader.h"
#include "server/store/player_store.h"
#include "server/web/play_site.h"
#include "server/web/web_files.h"

namespace server {

namespace {
constexpr double kMaintenancePollSeconds = 2;
// How often the players online and the tables by state are published for /metrics, and how
// often /readyz's answer is renewed.
constexpr double kMetersSeconds = 1;
// How often a node looks for tables whose node has died: a table waits at most this long past
// its lease's end.
constexpr double kAdoptionLookSeconds = 1;
constexpr auto kReadinessInterval = std::chrono::seconds(1);

}  // namespace

ServerApp::ServerApp(ServerSettings settings, const std::string& databasePath)
    : settings_(std::move(settings)),
      store_(std::make_unique<store::PlayerStore>(databasePath)),
      // PostgreSQL checkpoints its own log on the server, away from every node.
      checkpoints_(store_->database().dialect() == store::Dialect::Sqlite
                       ? std::make_unique<store::Checkpointer>(store_->database())
                       : nullptr),
      loop_(std::make_unique<game::GameLoop>()),
      metrics_(std::make_unique<ops::Metrics>()),
      readiness_(std::make_unique<ops::ReadinessProbe>(databasePath, kReadinessInterval, logLine)) {
    sio::SocketIoOptions options;
    options.pingIntervalMs = settings_.pingIntervalMs;
    options.pingTimeoutMs = settings_.pingTimeoutMs;
    options.maxPayload = settings_.maxPayload;
    options.tlsCertFile = settings_.tlsCert;
    options.tlsKeyFile = settings_.tlsKey;
    options.maxRequestsInFlight = settings_.maxRequestsInFlight;
    options.maxWriteQueueBytes = settings_.maxWriteQueueBytes;
    options.maxConnections = settings_.maxConnections;
    options.maxConnectionsPerAddress = settings_.maxConnectionsPerAddress;
    options.logLinesPerSecond = settings_.logLinesPerSecond;

    sio::SocketIoHooks hooks;
    hooks.http = [this](const sio::HttpRequest& request) {
        if (request.path == "/config") {
            std::lock_guard<std::mutex> lock(configMutex_);
            return sio::HttpReply::text(200, configBody_);
        }
        if (request.path == "/") return sio::HttpReply::text(200, "tonk-server\n");
        // The operator's probes: counts and a kept answer only, nothing secret, no work a
        // stranger could make the server repeat (see server/README.md, Operating).
        if (request.path == "/healthz") return sio::HttpReply::text(200, "alive\n");
        if (request.path == "/readyz") {
            const ops::ReadinessProbe::State state = readiness_->state();
            if (!state.ready) return sio::HttpReply::text(503, "not ready: " + state.reason + "\n");
            // A node without its bus still plays the tables its players share, but a balancer
            // should send new players to a node that reaches the others. Made before the port
            // opens, so read here without a lock.
            if (bus_ && !bus_->reachable()) return sio::HttpReply::text(503, "not ready: the bus cannot be reached\n");
            return sio::HttpReply::text(200, "ready\n");
        }
        if (request.path == "/metrics") {
            sio::HttpReply reply = sio::HttpReply::text(200, metrics_->render());
            reply.contentType = "text/plain; version=0.0.4; charset=utf-8";
            return reply;
        }
        if (web::PlaySite::serves(request.path)) {
            std::shared_ptr<const web::PlaySite> site;
            {
                std::lock_guard<std::mutex> lock(configMutex_);
                site = play_;
            }
            return site ? site->answer(request) : sio::HttpReply::text(503, "Starting.\n");
        }
        return sio::HttpReply::text(404, "Not found.\n");
    };
    hooks.onConnect = [this](const std::string& sid, const std::string& address) {
        loop_->runOrPost([this, sid, address] { game_->onConnect(sid, address); });
    };
    hooks.onEvent = [this](const std::string& sid, const std::string& event, const nlohmann::json& args) {
        loop_->runOrPost([this, sid, event, args] {
            // Done either way, or the connection, its budget spent, would never be read again.
            try {
                game_->onEvent(sid, event, args);
            } catch (...) {
                network_->requestDone(sid);
                throw;
            }
            network_->requestDone(sid);
        });
    };
    hooks.onDisconnect = [this](const std::string& sid) {
        loop_->runOrPost([this, sid] { game_->onDisconnect(sid); });
    };
    hooks.log = logLine;
    network_ = sio::SocketIoServer::create(options, std::move(hooks));
    metrics_->gaugeOf("tonk_connections", "Connections open, HTTP and WebSocket alike.",
                      [this] { return static_cast<int64_t>(network_->connections()); });
    // The game thread commits each group of steps with one sync, then sends what they produced.
    held_ = std::make_unique<game::HeldOutbox>(*network_);
    // One id for the node on the bus and on its tables' leases: the owner of a table is the node
    // its requests go to.
    game::LeaseTerms leases;
    leases.seconds = settings_.tableLeaseSeconds;
    game_ = std::make_unique<game::GameServer>(settings_, *store_, *held_, *loop_, logLine, leases);
    reader_ = std::make_unique<store::PlayerReader>(
        databasePath, [this](store::PlayerReader::Task answer) { loop_->post(std::move(answer)); });
    game_->readBeside(*reader_);
    if (!settings_.bus.empty()) {
        bus::BusOptions busOptions;
        busOptions.address = bus::parseBusAddress(settings_.bus).address;  // checked with the settings
        busOptions.presenceSeconds = settings_.busPresenceSeconds;
        busOptions.requestSeconds = settings_.busRequestSeconds;
        busOptions.nodeId = leases.nodeId;
        bus_ = std::make_unique<bus::NodeBus>(
            busOptions, [this](bus::NodeBus::Task task) { loop_->post(std::move(task)); }, logLine);
        bus_->onPush([this](const std::string& playerId, const std::string& en, const nlohmann::json& data) {
            game_->deliverFromBus(playerId, en, data);
        });
        bus_->onTaken([this](const std::string& playerId) { game_->takenElsewhere(playerId); });
        game_->joinBus(*bus_);
    }
    // Before the network starts, so the first scrape finds every series.
    game_->measureWith(*metrics_, kMetersSeconds);
    loop_->setGroupEnd(
        [this] {
            game_->endGroup(*held_);
            // The group's questions read what it wrote, ranks included.
            reader_->startHeld(store_->takeWrittenPlayers());
            held_->release();
        },
        [this] { return store_->database().groupOpen(); });
    // A new maintenance window reaches new clients through the document too.
    game_->onMaintenanceChanged = [this](const social::MaintenanceWindow& window) {
        ServerSettings current = settings_;
        // Kept in a variable: items() only refers to the object, which must outlive the loop.
        const nlohmann::json keys = window.configKeys();
        for (const auto& [key, value] : keys.items()) current.config[key] = value;
        std::lock_guard<std::mutex> lock(configMutex_);
        configBody_ = configDocument(current, port_);
    };
}

// main may already have called stop; the second call finds the pointers still set and repeats the
// same sequence.
ServerApp::~ServerApp() {
    stop();
    // Members are destroyed in reverse order of declaration, which would remove game_ before loop_
    // and leave queued tasks with a dead object.
    loop_.reset();  // joins the game thread before the objects its tasks use go away
}

uint16_t ServerApp::start() {
    // Read before the network starts, so a folder that cannot be served stops the start.
    std::shared_ptr<const web::WebFiles> files =
        settings_.webRoot.empty() ? nullptr : web::WebFiles::load(settings_.webRoot, logLine);
    // The document and the site's policy name the bound port, known only once the network runs.
    const uint16_t port = network_->start(settings_.host, settings_.port);
    {
        std::lock_guard<std::mutex> lock(configMutex_);
        port_ = port;
        configBody_ = configDocument(settings_, port);
        const nlohmann::json document = configDocumentJson(settings_, port);
        play_ = std::make_shared<web::PlaySite>(
            std::move(files), document["host"].get<std::string>() + ":" + document["port"].get<std::string>());
    }
    if (bus_) {
        logLine("bus: node " + bus_->nodeId() + " joins the cluster on " +
                bus::parseBusAddress(settings_.bus).address.text());
        bus_->start();
    }
    loop_->post([this] {
        store_->database().groupCommits(true);
        game_->watchMaintenance(kMaintenancePollSeconds);
        game_->keepLeases(kAdoptionLookSeconds);
    });
    return port;
}

void ServerApp::stop() {
    if (network_) network_->stop();
    if (bus_) bus_->stop();        // before the loop, like the reader
    if (reader_) reader_->stop();  // before the loop: no answer is posted to a loop that is gone
    if (loop_) loop_->flush();
}

}  // namespace server
