#pragma once
// What the Database and the engines under it share: the errors, which engine it is, how a
// written row is reported.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>

namespace server::store {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The database is out of reach: nothing was written, and asking again later may succeed.
struct StoreUnavailable : StoreError {
    using StoreError::StoreError;
};

enum class Dialect { Sqlite, Postgres };

// Told the table and rowid of a row written (see Database::watchRows).
using RowWatcher = std::function<void(std::string_view table, int64_t rowid)>;

// At most this many compiled statements of a connection wait for reuse.
inline constexpr size_t kIdleStatements = 256;

}  // namespace server::store
