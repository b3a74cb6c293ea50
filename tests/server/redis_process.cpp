/*
 * Runs redis-server as a child process and talks to it one command at a time. start() spawns it
 * and repeats PING through command() until it answers. As command() opens a new connection for
 * each call, nothing has to be restored after a stop, restart or freeze.
 */
#include "tests/server/redis_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace server::test {

namespace {

constexpr const char* kBinary = "/usr/bin/redis-server";

// Local failures take the shape of a Redis error reply, so callers have one kind of result to
// check.
bus::RespValue failure(const std::string& why) {
    bus::RespValue v;
    v.kind = bus::RespValue::Kind::Error;
    v.text = why;
    return v;
}

}  // namespace

RedisProcess::RedisProcess(std::string folder) : folder_(std::move(folder)), port_(freeLoopbackPort()) {}

bool RedisProcess::available() { return ::access(kBinary, X_OK) == 0; }

bool RedisProcess::start() {
    // A running process is not pinged again, so this is true for a frozen one too.
    if (process_.running()) return true;
    // The empty --save turns snapshots off. Staying in the foreground keeps the server the direct
    // child that stop() and the signals reach.
    if (!process_.spawn({kBinary, "--port", std::to_string(port_), "--bind", "127.0.0.1", "--dir", folder_, "--save",
                         "", "--appendonly", "no", "--daemonize", "no", "--logfile", folder_ + "/redis.log"}))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        const bus::RespValue pong = command({"PING"});
        if (pong.string() == "PONG") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void RedisProcess::stop() { process_.stop(); }

void RedisProcess::freeze() { process_.signal(SIGSTOP); }

void RedisProcess::thaw() { process_.signal(SIGCONT); }

bus::RespValue RedisProcess::command(const std::vector<std::string>& args) const {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The kernel still completes connections to a frozen Redis, so without a limit recv would
    // never return. The two seconds apply to each call, not to the whole command.
    timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return failure("no connection");
    }
    const std::string request = bus::encodeCommand(args);
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        ::close(fd);
        return failure("not sent");
    }
    bus::RespParser parser;
    char buffer[4096];
    for (;;) {
        // Asks the parser before reading again, since a reply may need several reads; a stream the
        // parser refuses ends the loop as "no answer".
        if (std::optional<bus::RespValue> value = parser.next()) {
            ::close(fd);
            return *value;
        }
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0 || !parser.feed(std::string_view(buffer, static_cast<size_t>(got)))) break;
    }
    ::close(fd);
    return failure("no answer");
}

}  // namespace server::test
