/*
 * Draws random strings and integers from one process-wide engine guarded by a mutex. Each public
 * function takes the lock through generator and holds it until its result is complete.
 */
#include "server/random_ids.h"

#include <mutex>
#include <random>

namespace server {
namespace {

// One generator for the process, seeded from the system; callers come from several threads.
std::mt19937_64& generator(std::unique_lock<std::mutex>& lock) {
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    // The lock goes back through the caller's variable, so the engine stays guarded while the
    // caller draws from it.
    lock = std::unique_lock<std::mutex>(mutex);
    return engine;
}

std::string randomFrom(const char* alphabet, size_t alphabetSize, size_t length) {
    std::unique_lock<std::mutex> lock;
    auto& engine = generator(lock);
    // Both bounds are inclusive, so the alphabet must have at least one character.
    std::uniform_int_distribution<size_t> pick(0, alphabetSize - 1);
    std::string out(length, ' ');
    for (char& c : out) c = alphabet[pick(engine)];
    return out;
}

}  // namespace

std::string randomHex(size_t length) {
    static const char kHex[] = "0123456789abcdef";
    // sizeof counts the closing NUL as well: 17 - 1 leaves the 16 digits.
    return randomFrom(kHex, sizeof kHex - 1, length);
}

std::string randomJoinCode(size_t length) {
    static const char kCode[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    return randomFrom(kCode, sizeof kCode - 1, length);
}

// low must not exceed high, as the standard distribution requires.
int randomInt(int low, int high) {
    std::unique_lock<std::mutex> lock;
    auto& engine = generator(lock);
    return std::uniform_int_distribution<int>(low, high)(engine);
}

}  // namespace server
