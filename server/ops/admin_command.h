#pragma once
// `tonk-server admin ...`: the operator's command on the server's database (an SQLite file or
// PostgreSQL), beside running servers or without one. Output for a person, or one JSON document with --json.
#include <iosfwd>
#include <string>
#include <vector>

namespace server::ops {

extern const char* const kAdminUsage;

// `args` are the words after "admin". Returns the exit status: 0 done, 1 refused or failed (the
// reason on `err`), 2 a malformed command.
int runAdmin(const std::vector<std::string>& args, const std::string& defaultDatabase, std::ostream& out,
             std::ostream& err);

}  // namespace server::ops
