/*
 * Runs the system's haproxy as a child process in front of local nodes. The constructor picks a
 * free loopback port; start() writes that port and the nodes into a configuration file in the
 * given folder, spawns the program on it and polls until the port accepts a connection or ten
 * seconds pass. available() tells beforehand whether the program can be run here.
 */
#include "tests/server/haproxy_process.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace server::test {

namespace {
constexpr const char* kBinary = "/usr/sbin/haproxy";
}  // namespace

HaproxyProcess::HaproxyProcess(std::string folder, std::vector<uint16_t> nodes)
    : folder_(std::move(folder)), nodes_(std::move(nodes)), port_(freeLoopbackPort()) {}

bool HaproxyProcess::available() { return ::access(kBinary, X_OK) == 0; }

bool HaproxyProcess::start() {
    const std::string config = folder_ + "/haproxy.cfg";
    {
        // The stream closes at the end of this block, so the whole file is written before haproxy
        // reads it.
        std::ofstream out(config);
        out << "global\n"
               "    maxconn 1024\n"
               "defaults\n"
               "    mode http\n"
               "    timeout connect 2s\n"
               "    timeout client 60s\n"
               "    timeout server 60s\n"
               "    timeout tunnel 1h\n"  // a WebSocket lasts as long as the player stays
               "    option redispatch\n"
               "    retries 2\n"
               "frontend players\n"
               "    bind 127.0.0.1:"
            << port_
            << "\n"
               "    default_backend nodes\n"
               "backend nodes\n"
               "    balance roundrobin\n"
               "    option httpchk GET /\n";
        for (size_t i = 0; i < nodes_.size(); ++i)
            out << "    server node" << i << " 127.0.0.1:" << nodes_[i] << " check inter 500ms\n";
    }
    // -db keeps haproxy in the foreground, so process_ holds the proxy itself.
    if (!process_.spawn({kBinary, "-db", "-f", config})) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (acceptsConnections(port_)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace server::test
