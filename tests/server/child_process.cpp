/*
 * Starts a program as a child process, signals it and ends it, and learns about loopback ports
 * through short-lived TCP sockets. The child's methods share pid_, which is above 0 while there is
 * a child to signal or wait for and -1 otherwise. Spawning ends an earlier child first, so an
 * object holds at most one.
 */
#include "tests/server/child_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace server::test {

namespace {
sockaddr_in loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}
}  // namespace

uint16_t freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    uint16_t port = 0;
    // Binding to port 0 lets the kernel choose, and getsockname() reads the choice back; if either
    // fails, 0 is returned.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool acceptsConnections(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    const bool taken = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return taken;
}

bool ChildProcess::spawn(const std::vector<std::string>& args) {
    stop();
    std::vector<std::string> words = args;
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    return running();
}

void ChildProcess::signal(int number) const {
    // kill() with -1 would signal every process it may reach.
    if (pid_ > 0) ::kill(pid_, number);
}

void ChildProcess::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);  // a stopped (SIGSTOP) one too
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace server::test
