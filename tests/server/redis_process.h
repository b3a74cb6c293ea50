#pragma once
// A real redis-server for the bus's tests: on 127.0.0.1, on a free port, in the test's folder,
// without persistence (a restart forgets everything, as a lost Redis would), stopped by the
// test. stop() and start() again keep the port, so the nodes find it back.
#include <cstdint>
#include <string>
#include <vector>

#include "server/bus/resp.h"
#include "tests/server/child_process.h"

namespace server::test {

class RedisProcess {
public:
    // Picks the port; start() runs it. available() is false when redis-server is not installed.
    explicit RedisProcess(std::string folder);
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    static bool available();
    // Whether it answers within a few seconds.
    bool start();
    void stop();
    // Stops and lets go on the process (SIGSTOP, SIGCONT): a Redis that takes connections and
    // answers nothing, as a stuck or swapping one does.
    void freeze();
    void thaw();
    uint16_t port() const { return port_; }
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

    // One command on a connection of its own; an Error reply with the reason when it fails.
    bus::RespValue command(const std::vector<std::string>& args) const;

private:
    std::string folder_;
    uint16_t port_ = 0;
    ChildProcess process_;
};

}  // namespace server::test
