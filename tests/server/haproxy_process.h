#pragma once
// Debian's haproxy in front of tonk-server nodes, as an operator would put it: one public port on
// 127.0.0.1, round robin over the nodes with no stickiness, WebSocket passed through, a node
// that stops answering its health check left out. Its configuration file is written into the
// test's folder; the test ends it.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/server/child_process.h"

namespace server::test {

class HaproxyProcess {
public:
    HaproxyProcess(std::string folder, std::vector<uint16_t> nodes);

    static bool available();
    // Whether it listens within a few seconds.
    bool start();
    uint16_t port() const { return port_; }

private:
    std::string folder_;
    std::vector<uint16_t> nodes_;
    uint16_t port_ = 0;
    ChildProcess process_;
};

}  // namespace server::test
