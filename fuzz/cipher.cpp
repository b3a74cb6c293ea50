// The payload cipher: strict Base64 and AES-CBC with PKCS#7 padding. The first byte picks the key
// (AES-128, -192, -256 or an unusable length); the rest is both the cipher text a peer might send
// and a plain text to protect. Strict Base64 means one text per byte string; a decrypted text
// encrypts back to the very cipher text it came from.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "protocol/cipher.h"

namespace {

constexpr std::string_view kKeyBytes = "k3y-for-the-fuzzer-only-0123456789";
constexpr std::string_view kIv = "iv-of-16-bytes!!";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    static constexpr std::size_t kKeyLengths[] = {16, 24, 32, 20};
    const std::size_t keyLength = kKeyLengths[bytes[0] % 4];
    const std::string_view key = kKeyBytes.substr(0, keyLength);
    const bool keyUsable = keyLength != 20;
    const std::string_view input(reinterpret_cast<const char*>(bytes) + 1, size - 1);

    auto decoded = transport::base64Decode(input);
    if (decoded) FUZZ_CHECK(transport::base64Encode(decoded.value()) == input);
    auto roundTrip = transport::base64Decode(transport::base64Encode(input));
    FUZZ_CHECK(roundTrip.ok() && roundTrip.value() == input);

    auto plain = transport::aesDecrypt(input, key, kIv);
    FUZZ_CHECK(plain.ok() <= (keyUsable && decoded.ok()));
    if (plain) {
        auto back = transport::aesEncrypt(plain.value(), key, kIv);
        FUZZ_CHECK(back.ok() && back.value() == input);
    }

    auto rawPlain = transport::aesCbcDecrypt(input, key, kIv);
    FUZZ_CHECK(rawPlain.ok() <= (keyUsable && input.size() % 16 == 0));
    if (rawPlain && !rawPlain.value().empty()) {
        auto back = transport::aesCbcEncrypt(rawPlain.value(), key, kIv);
        FUZZ_CHECK(back.ok() && back.value() == input);
    }

    auto sealed = transport::aesEncrypt(input, key, kIv);
    FUZZ_CHECK(sealed.ok() == (keyUsable && !input.empty()));
    if (sealed) {
        auto opened = transport::aesDecrypt(sealed.value(), key, kIv);
        FUZZ_CHECK(opened.ok() && opened.value() == input);
    }
    return 0;
}
