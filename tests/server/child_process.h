#pragma once
// An engine the tests start beside them (redis-server, haproxy): spawned with its arguments,
// signalled, and ended with SIGKILL by its owner at the latest. Also the free loopback port such
// an engine is told to take.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace server::test {

// A port nobody listens on at 127.0.0.1 now (the kernel's choice, let go again at once).
uint16_t freeLoopbackPort();
// Whether a connection to 127.0.0.1:port is taken now.
bool acceptsConnections(uint16_t port);

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // `args[0]` is the program's path; false when it cannot be started.
    bool spawn(const std::vector<std::string>& args);
    bool running() const { return pid_ > 0; }
    void signal(int number) const;
    // SIGKILL, as a crash would end it, and waits for its end.
    void stop();

private:
    pid_t pid_ = -1;
};

}  // namespace server::test
