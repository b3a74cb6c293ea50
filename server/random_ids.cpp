#include "server/random_ids.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace server {
namespace {

// Straight from the kernel's generator: ids, codes and sids must not be guessable from earlier
// ones, which a seeded engine cannot promise. getrandom() blocks only before the kernel's pool is
// first filled, once at boot.
void fillRandom(void* out, size_t size) {
    auto* bytes = static_cast<unsigned char*>(out);
    while (size > 0) {
        const ssize_t got = getrandom(bytes, size, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("the system's random source failed");
        }
        bytes += got;
        size -= static_cast<size_t>(got);
    }
}

// A uniform value in [0, bound): draws that fall in the incomplete last stretch of the 64-bit
// range are drawn again, so no value is favoured.
uint64_t uniformBelow(uint64_t bound) {
    const uint64_t limit = std::numeric_limits<uint64_t>::max() - std::numeric_limits<uint64_t>::max() % bound;
    uint64_t value;
    do fillRandom(&value, sizeof value);
    while (value >= limit);
    return value % bound;
}

std::string randomFrom(const char* alphabet, size_t alphabetSize, size_t length) {
    // One call for the whole text; a byte past the last whole multiple of the alphabet's size is
    // replaced by a fresh one.
    const unsigned limit = 256 - 256 % alphabetSize;
    std::string out(length, ' ');
    std::string bytes(length, '\0');
    fillRandom(bytes.data(), bytes.size());
    for (size_t i = 0; i < length; ++i) {
        unsigned byte = static_cast<unsigned char>(bytes[i]);
        while (byte >= limit) {
            unsigned char fresh;
            fillRandom(&fresh, 1);
            byte = fresh;
        }
        out[i] = alphabet[byte % alphabetSize];
    }
    return out;
}

}  // namespace

std::string randomHex(size_t length) {
    static const char kHex[] = "0123456789abcdef";
    // sizeof counts the closing NUL as well: 17 - 1 leaves the 16 digits.
    return randomFrom(kHex, sizeof kHex - 1, length);
}

std::string randomJoinCode(size_t length) {
    return randomFrom(kJoinCodeAlphabet, sizeof kJoinCodeAlphabet - 1, length);
}

int randomInt(int low, int high) {
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
    return static_cast<int>(static_cast<int64_t>(low) + static_cast<int64_t>(uniformBelow(span)));
}

}  // namespace server
