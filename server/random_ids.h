#pragma once
// Unpredictable identifiers: player ids, table ids, private-table join codes and socket sids, all
// from the operating system's random source.
#include <string>

namespace server {

// The characters of a join code: no look-alikes (no 0/O, 1/I), easy to read aloud.
inline constexpr char kJoinCodeAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// `length` lower-case hexadecimal digits.
std::string randomHex(size_t length);
// `length` characters of kJoinCodeAlphabet.
std::string randomJoinCode(size_t length);
// A uniformly chosen integer in [low, high] (low <= high).
int randomInt(int low, int high);

}  // namespace server
