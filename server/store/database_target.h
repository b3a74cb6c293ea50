#pragma once
// Where a server keeps its data, as the operator names it: a postgresql:// (or postgres://) URI
// for a PostgreSQL server, anything else the path of an SQLite file.
#include <string>

namespace server::store {

bool isPostgresUri(const std::string& target);
// The target as it may be logged: a URI's password is left out (user:secret@ becomes user@).
std::string shownTarget(const std::string& target);

}  // namespace server::store
