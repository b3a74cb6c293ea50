#pragma once
// The id an "INSERT ... RETURNING id" gave its new row. The statement is run to its end: until
// then it counts as in progress, and a transaction cannot commit past it.
#include <cstdint>

#include "server/store/database.h"

namespace server::store {

inline int64_t returnedId(Statement& insert) {
    if (!insert.step()) throw StoreError("an insert returned no id");
    const int64_t id = insert.integer(0);
    insert.run();
    return id;
}

}  // namespace server::store
