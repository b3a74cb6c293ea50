#pragma once
// A real PostgreSQL server for the tests, on 127.0.0.1 and a free port: initdb into a temporary
// folder, pg_ctl to start and stop it (its socket in that folder too), stopped and removed when
// the object goes, a failed test's run included. PostgreSQL refuses to run as root, so as root it
// runs as the unprivileged "nobody", which is given the folder.
// The binaries are Debian's (package postgresql); TONK_PG_BIN names another folder of initdb and
// pg_ctl. Without them the constructor throws a message saying what to install.
#include <string>

#include "tests/server/temp_dir.h"

namespace server::test {

class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // One server for a whole test binary, started at its first use and stopped at the exit.
    static PostgresServer& shared();

    // A new empty database on this server; its URI.
    std::string freshDatabase();
    std::string uri(const std::string& database) const;

    // Stops the server (fast: connections are cut) and starts it again on the same port.
    void stop();
    void start();

private:
    // Runs a command of the binaries' folder as the server's user, its output to the log.
    void run(const std::string& command) const;

    std::string bin_;
    TempDir dir_;
    std::string asUser_;  // the prefix that runs a command as the unprivileged user, or empty
    int port_ = 0;
    int databases_ = 0;
    bool running_ = false;
};

}  // namespace server::test
