/*
 * Keeps the whole state of the connection in a Shared record that the test owns and the client
 * only refers to, so it must outlive the client and can be read or changed from outside. Calls by
 * the game change the flags and counters, calls by the test stand for the server, and both report
 * through raise(), which runs the registered handler synchronously, before the call returns.
 */
#pragma once
// A scripted socket client: records what the game emits and lets a test play the server's side
// (connect answered or refused, "res" pushed, drops) without a network.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/socket_client.h"

namespace nettest {

class FakeSocket : public transport::SocketClient {
public:
    struct Shared {
        std::string address;
        std::map<std::string, Handler> handlers;
        std::vector<std::pair<std::string, nlohmann::json>> emitted;
        int connectCalls = 0;
        int closeCalls = 0;
        bool connecting = false;
        bool connected = false;
        // Set to false, it leaves connect() pending in `connecting` until the test calls accept()
        // or refuse().
        bool autoAccept = true;  // connect() succeeds at once
    };

    explicit FakeSocket(Shared& shared) : s_(shared) {}

    void setAddress(const std::string& url) override { s_.address = url; }
    void on(const std::string& event, Handler handler) override {
        // An empty handler unregisters the event; storing it would make raise() call an empty
        // function.
        if (handler) s_.handlers[event] = std::move(handler);
        else s_.handlers.erase(event);
    }
    void connect() override {
        ++s_.connectCalls;
        // The attempt is counted even when a live or pending connection makes it a no-op.
        if (s_.connected || s_.connecting) return;
        s_.connecting = true;
        if (s_.autoAccept) accept();
    }
    bool emit(const std::string& event, const nlohmann::json& payload) override {
        if (!s_.connected) return false;
        s_.emitted.emplace_back(event, payload);
        return true;
    }
    bool isConnected() const override { return s_.connected; }
    void close() override {
        ++s_.closeCalls;
        // Remembered before the flags are cleared, so a second close() is counted but raises no
        // second "close".
        const bool was = s_.connected || s_.connecting;
        s_.connected = s_.connecting = false;
        if (was) raise("close", {{"reason", "closed by client"}});
    }

    // ---- the server's side
    void accept() {
        s_.connecting = false;
        s_.connected = true;
        raise("open", {{"sid", "fake"}});
    }
    void refuse() {
        s_.connecting = false;
        raise("error", {{"message", "refused"}});
    }
    void drop() {
        s_.connected = s_.connecting = false;
        raise("close", {{"reason", "transport close"}});
    }
    void push(const std::string& event, const nlohmann::json& payload) { raise(event, payload); }

private:
    void raise(const std::string& event, const nlohmann::json& payload) {
        auto it = s_.handlers.find(event);
        if (it != s_.handlers.end()) {
            // Runs a copy, since the handler may replace or erase its own entry in the map while
            // it executes.
            Handler h = it->second;
            h(payload);
        }
    }
    Shared& s_;
};

}  // namespace nettest
