#include "tests/server/postgres_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "server/store/database.h"

namespace server::test {
namespace {

std::string binaries() {
    if (const char* bin = std::getenv("TONK_PG_BIN"); bin && *bin) return bin;
    return "/usr/lib/postgresql/15/bin";
}

int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) close(fd);
        throw std::runtime_error("no free port on 127.0.0.1 for PostgreSQL");
    }
    close(fd);
    return ntohs(address.sin_port);
}

std::string tail(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

}  // namespace

PostgresServer::PostgresServer() : bin_(binaries()) {
    namespace fs = std::filesystem;
    if (!fs::exists(fs::path(bin_) / "initdb") || !fs::exists(fs::path(bin_) / "pg_ctl"))
        throw std::runtime_error("PostgreSQL's server binaries are missing (no initdb and pg_ctl in " + bin_ +
                                 "): install them with `apt-get install postgresql` (Debian 12), or set TONK_PG_BIN "
                                 "to the folder that holds them");
    if (dir_.path().empty()) throw std::runtime_error("no temporary folder for PostgreSQL");
    if (geteuid() == 0) {
        if (std::system(("chown nobody:nogroup " + dir_.path()).c_str()) != 0)
            throw std::runtime_error("cannot give " + dir_.path() + " to the user nobody for PostgreSQL");
        asUser_ = "setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=" + dir_.path() + " ";
    }
    port_ = freePort();
    run("initdb -D " + dir_.file("data") + " -U tonk -A trust --no-locale -E UTF8 --no-sync");
    start();
}

PostgresServer::~PostgresServer() {
    try {
        stop();
    } catch (const std::exception&) {
        // The folder goes with the object either way; a server left behind dies with its files.
    }
}

PostgresServer& PostgresServer::shared() {
    static PostgresServer server;
    return server;
}

void PostgresServer::run(const std::string& command) const {
    const std::string log = dir_.file("commands.log");
    const std::string line = asUser_ + bin_ + "/" + command + " >>" + log + " 2>&1";
    if (std::system(line.c_str()) != 0)
        throw std::runtime_error("PostgreSQL command failed: " + command + "\n" + tail(log) +
                                 tail(dir_.file("server.log")));
}

void PostgresServer::start() {
    if (running_) return;
    run("pg_ctl -D " + dir_.file("data") + " -l " + dir_.file("server.log") + " -w -t 60 -o \"-p " +
        std::to_string(port_) + " -k " + dir_.path() +
        " -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off\" start");
    running_ = true;
}

void PostgresServer::stop() {
    if (!running_) return;
    running_ = false;
    run("pg_ctl -D " + dir_.file("data") + " -m fast -w -t 60 stop");
}

std::string PostgresServer::uri(const std::string& database) const {
    return "postgresql://tonk@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

std::string PostgresServer::freshDatabase() {
    const std::string name = "t" + std::to_string(++databases_);
    store::Database admin(uri("postgres"));
    admin.exec(("CREATE DATABASE " + name).c_str());
    return uri(name);
}

}  // namespace server::test
