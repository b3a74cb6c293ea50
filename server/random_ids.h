#pragma once
// Unpredictable identifiers: player ids, table ids, private-table join codes and socket sids.
#include <string>

namespace server {

// `length` lower-case hexadecimal digits from the system's random source.
std::string randomHex(size_t length);
// `length` characters from an alphabet without look-alikes (no 0/O, 1/I), easy to read aloud.
std::string randomJoinCode(size_t length);
// A uniformly chosen integer in [low, high].
int randomInt(int low, int high);

}  // namespace server
