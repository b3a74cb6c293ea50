#pragma once
// tonk-server as its own process, for the tests that end it the hard way (SIGKILL) and start it
// again on the same database and port.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace server::test {

class ServerProcess {
public:
    // Starts the binary with these arguments, its log lines going to `logFile`, and waits until
    // it logs that it listens; port() is then the port it took. started() is false (and log()
    // says why) when it did not get there. `environment` ("NAME=value") adds to or replaces
    // what this process has.
    ServerProcess(const std::vector<std::string>& args, std::string logFile,
                  const std::vector<std::string>& environment = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool started() const { return port_ != 0; }
    uint16_t port() const { return port_; }
    pid_t pid() const { return pid_; }
    std::string log() const;
    // Ends it with SIGKILL: no handler runs, nothing is flushed beyond what it committed.
    void kill9();
    // Asks it to stop (SIGTERM); whether it ended within `limit` (if not, SIGKILL ends it).
    bool terminate(std::chrono::milliseconds limit);
    // Its resident memory (VmRSS) in KiB, 0 once it has ended.
    long residentKiB() const;

private:
    pid_t pid_ = -1;
    std::string logFile_;
    uint16_t port_ = 0;
    std::string failure_;
};

}  // namespace server::test
