#pragma once
// tonk-client as its own process (headless, a bot or not), for the tests that play against
// tonk-server end to end, kill it the hard way and start it again.
#include <sys/types.h>

#include <string>
#include <vector>

namespace server::test {

class ClientProcess {
public:
    // Starts the binary with these arguments; its standard output goes to `outFile`, its standard
    // error (the sanitizers' reports; the log has its own --log-file) to `errFile`.
    ClientProcess(const std::vector<std::string>& args, const std::string& outFile,
                  const std::string& errFile = "/dev/null");
    ~ClientProcess();
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    bool started() const { return started_; }
    pid_t pid() const { return pid_; }
    bool running();
    // Its exit code once it ends by itself within `seconds`; -1 when it had to be killed then, or
    // died of a signal.
    int wait(int seconds);
    // Ends it with SIGKILL: nothing of it runs any more.
    void kill9();

private:
    pid_t pid_ = -1;
    bool started_ = false;
    int status_ = 0;
    bool ended_ = false;
};

}  // namespace server::test
