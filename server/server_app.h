#pragma once
// tonk-server assembled: the store, the game thread, the game logic and the network, started and
// stopped in the right order. main() and the end-to-end tests both run it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "server/log_line.h"
#include "server/settings.h"

namespace server {

namespace bus {
class NodeBus;
}
namespace store {
class Checkpointer;
class PlayerReader;
class PlayerStore;
}  // namespace store
namespace game {
class GameLoop;
class GameServer;
class HeldOutbox;
}  // namespace game
namespace sio {
class SocketIoServer;
}
namespace web {
class PlaySite;
}
namespace ops {
class Metrics;
class ReadinessProbe;
}  // namespace ops

class ServerApp {
public:
    // Opens the database (throws store::StoreError when it cannot).
    ServerApp(ServerSettings settings, const std::string& databasePath);
    ~ServerApp();
    ServerApp(const ServerApp&) = delete;
    ServerApp& operator=(const ServerApp&) = delete;

    // Binds settings.host:settings.port and serves; returns the bound port. Throws
    // std::runtime_error when the address cannot be bound, the TLS files are unusable or the web
    // root cannot be read. A bus that Redis does not answer yet is no reason to stop: it keeps
    // trying, and the node plays on its own meanwhile.
    uint16_t start();
    // Closes every connection, then lets the game thread finish what it had.
    void stop();

private:
    ServerSettings settings_;
    std::mutex configMutex_;
    std::string configBody_;
    uint16_t port_ = 0;
    std::unique_ptr<store::PlayerStore> store_;
    std::unique_ptr<store::Checkpointer> checkpoints_;  // the log's checkpoints, off the game thread
    std::unique_ptr<store::PlayerReader> reader_;       // leaderboards and profiles, off the game thread
    std::unique_ptr<sio::SocketIoServer> network_;
    std::unique_ptr<game::HeldOutbox> held_;
    std::unique_ptr<game::GameLoop> loop_;
    std::unique_ptr<game::GameServer> game_;
    std::unique_ptr<bus::NodeBus> bus_;               // with settings.bus only: this node's seat in the cluster
    std::shared_ptr<const web::PlaySite> play_;       // under configMutex_: set once the port is bound
    std::unique_ptr<ops::Metrics> metrics_;           // GET /metrics
    std::unique_ptr<ops::ReadinessProbe> readiness_;  // GET /readyz
};

}  // namespace server
