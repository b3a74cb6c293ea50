/*
 * Plays the server's side of a connection in memory. Each Socket registers with the ScriptedServer
 * that made it, records its emits there and gets opens, errors and pushed events through the main
 * queue, so they arrive when that queue is drained; a close asked for by the client is reported at
 * once. Two shared flags guard the lifetimes: a socket checks alive_ before it touches the server,
 * and a queued event checks self_ before it touches its socket.
 */
#include "tests/support/scripted_server.h"

#include "engine/main_queue.h"

#include <algorithm>

namespace support {

// The client's end. It posts every event through the main queue and checks, when the event
// runs, that both itself and the server still exist.
class ScriptedServer::Socket : public transport::SocketClient {
public:
    explicit Socket(ScriptedServer& server)
        : server_(&server), alive_(server.alive_), self_(std::make_shared<bool>(true)) {
        server.sockets_.push_back(this);
    }
    ~Socket() override {
        *self_ = false;
        // Once the server is destroyed server_ dangles, so its list may be touched only while the
        // flag is true.
        if (*alive_) std::erase(server_->sockets_, this);
    }

    void setAddress(const std::string& url) override { address_ = url; }
    void on(const std::string& event, Handler handler) override { handlers_[event] = std::move(handler); }

    void connect() override {
        if (!*alive_ || connecting_ || connected_) return;
        // Recorded before the outcome is chosen, so refused attempts count too. Calls made while
        // connecting or connected have already returned and do not count.
        server_->lastAddress_ = address_;
        ++server_->connects_;
        connecting_ = true;
        if (server_->acceptConnections) {
            later([this] {
                connecting_ = false;
                connected_ = true;
                raise("open", {{"sid", "scripted"}});
            });
        } else {
            later([this] {
                connecting_ = false;
                raise("error", {{"message", "connection refused"}});
            });
        }
    }

    bool emit(const std::string& event, const nlohmann::json& payload) override {
        if (!connected_ || !*alive_) return false;
        server_->emitted_.push_back({event, payload});
        return true;
    }

    bool isConnected() const override { return connected_; }

    void close() override {
        bool wasActive = connected_ || connecting_;
        // Both flags fall before the handler runs, so a handler that asks isConnected() gets false
        // and a nested close() reports nothing.
        connected_ = connecting_ = false;
        if (wasActive) raise("close", {{"reason", "io client disconnect"}});
    }

    // Server side.
    void deliver(const std::string& event, const nlohmann::json& payload) {
        later([this, event, payload] {
            // Tested when the event runs, not when it is pushed. A message pushed right after
            // connect() still arrives, because the open is queued ahead of it; one still queued
            // when the client closes is discarded.
            if (connected_) raise(event, payload);
        });
    }
    void dropped(const std::string& reason) {
        if (!connected_) return;
        // Cleared at once although the close is reported later, so a second drop before the queue
        // runs returns early and adds no second close.
        connected_ = false;
        later([this, reason] { raise("close", {{"reason", reason}}); });
    }

private:
    void later(std::function<void()> fn) {
        // The flag is captured by value as a shared pointer, so it can still be read after the
        // socket is gone.
        engine::MainQueue::instance().post([self = self_, fn = std::move(fn)] {
            if (*self) fn();
        });
    }
    void raise(const std::string& event, const nlohmann::json& payload) {
        auto it = handlers_.find(event);
        if (it != handlers_.end() && it->second) it->second(payload);
    }

    ScriptedServer* server_;
    std::shared_ptr<bool> alive_;
    std::shared_ptr<bool> self_;
    std::string address_;
    std::map<std::string, Handler> handlers_;
    bool connecting_ = false, connected_ = false;
};

ScriptedServer::ScriptedServer() : alive_(std::make_shared<bool>(true)) {}

ScriptedServer::~ScriptedServer() { *alive_ = false; }

std::unique_ptr<transport::SocketClient> ScriptedServer::makeSocket() { return std::make_unique<Socket>(*this); }

std::vector<nlohmann::json> ScriptedServer::requests(const std::string& code) const {
    std::vector<nlohmann::json> out;
    for (const auto& e : emitted_) {
        if (e.event == "req" && e.payload.is_object() && e.payload.value("en", "") == code) {
            // A request without data yields a null entry, so the size of the result still equals
            // the number of requests.
            out.push_back(e.payload.contains("data") ? e.payload["data"] : nlohmann::json());
        }
    }
    return out;
}

std::vector<std::string> ScriptedServer::requestCodes() const {
    std::vector<std::string> out;
    for (const auto& e : emitted_) {
        if (e.event == "req" && e.payload.is_object()) out.push_back(e.payload.value("en", ""));
    }
    return out;
}

void ScriptedServer::respond(const std::string& code, const nlohmann::json& data, const std::string& status,
                             const std::string& message) {
    push("res", {{"en", code}, {"status", status}, {"message", message}, {"data", data}});
}

void ScriptedServer::push(const std::string& event, const nlohmann::json& payload) {
    // Goes to the sockets that exist now; nothing is kept for one made later.
    for (Socket* s : sockets_) s->deliver(event, payload);
}

void ScriptedServer::drop(const std::string& reason) {
    for (Socket* s : sockets_) s->dropped(reason);
}

bool ScriptedServer::clientConnected() const {
    return std::any_of(sockets_.begin(), sockets_.end(), [](Socket* s) { return s->isConnected(); });
}

}  // namespace support
