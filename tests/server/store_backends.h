#pragma once
// The store's tests run on both engines: a case parameterised by Backend gets a fresh database
// of each, an SQLite file or a new database on the binary's PostgreSQL server.
#include <gtest/gtest.h>

#include <string>

#include "tests/server/postgres_server.h"
#include "tests/server/temp_dir.h"

namespace server::test {

enum class Backend { Sqlite, Postgres };

inline std::string backendName(const testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// A fresh empty database: the file `name` in `dir`, or a new PostgreSQL database.
inline std::string freshDatabase(Backend backend, const TempDir& dir, const std::string& name) {
    if (backend == Backend::Sqlite) return dir.file(name);
    return PostgresServer::shared().freshDatabase();
}

}  // namespace server::test

#define TONK_ON_BOTH_BACKENDS(Suite)                                                                          \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite,                                                                 \
                             testing::Values(server::test::Backend::Sqlite, server::test::Backend::Postgres), \
                             server::test::backendName)
