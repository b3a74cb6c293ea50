/*
 * Encrypts and decrypts payloads with AES-CBC through OpenSSL, and codes bytes as Base64. The text
 * forms wrap the raw ones: aesEncrypt encrypts and then encodes, aesDecrypt decodes and then
 * decrypts. Both raw forms check the input, key and vector before they share run, which relies on
 * those checks. Expected failures travel up as a Result with a message.
 */
#include "protocol/cipher.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace transport {
namespace {

// AES works in 16-byte blocks whatever the key length, and the CBC vector is one block long.
constexpr std::size_t kBlock = 16;

// Null marks an unusable key length. checkKey uses that as its test, so run can take the cipher as
// non-null.
const EVP_CIPHER* cipherForKey(std::size_t keyLength) {
    switch (keyLength) {
        case 16: return EVP_aes_128_cbc();
        case 24: return EVP_aes_192_cbc();
        case 32: return EVP_aes_256_cbc();
        default: return nullptr;
    }
}

// Empty string when key and vector are usable, else why not.
std::string checkKey(std::string_view key, std::string_view iv) {
    if (key.empty()) return "Key: the key is empty";
    if (iv.empty()) return "Key: the initialisation vector is empty";
    if (!cipherForKey(key.size()))
        return "Key: the key has " + std::to_string(key.size()) + " bytes, expected 16, 24 or 32";
    if (iv.size() != kBlock)
        return "Key: the initialisation vector has " + std::to_string(iv.size()) + " bytes, expected 16";
    return {};
}

using ContextPtr = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// One routine serves both directions, since the EVP_Cipher calls take the direction as a flag. The
// caller must have passed key and vector through checkKey: OpenSSL gets bare pointers and reads as
// many bytes as the cipher needs.
Result<std::string> run(bool encrypting, std::string_view input, std::string_view key, std::string_view iv) {
    const EVP_CIPHER* cipher = cipherForKey(key.size());
    ContextPtr ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) return Result<std::string>::failure("cipher: out of memory");
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
    // PKCS#7 padding is OpenSSL's default for a new context, so nothing here has to switch it on.
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, v, encrypting ? 1 : 0) != 1)
        return Result<std::string>::failure("cipher: initialisation failed");

    // Padding adds 1 to 16 bytes, so one spare block is enough: 5 bytes encrypt to 16, and 16
    // bytes encrypt to 32.
    std::string out(input.size() + kBlock, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    int total = 0;
    // EVP_CipherUpdate takes int lengths; payloads here are far below that, but never overflow.
    if (input.size() > static_cast<std::size_t>(INT32_MAX - kBlock))
        return Result<std::string>::failure("cipher: input too large");
    if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        return Result<std::string>::failure("cipher: update failed");
    total = written;
    // The final call writes after what the update produced. When decrypting, it also checks the
    // padding and strips it.
    if (EVP_CipherFinal_ex(ctx.get(), o + total, &written) != 1)
        return Result<std::string>::failure(encrypting ? "cipher: final block failed"
                                                       : "cipherText: bad padding (wrong key or damaged text)");
    total += written;
    // Cuts the buffer to the bytes really written: for 5 bytes of plain text it starts at 21, and
    // the update gives 0 and the final call 16.
    out.resize(static_cast<std::size_t>(total));
    return out;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Built at compile time from kAlphabet, so the two tables cannot drift apart. Every byte outside
// the alphabet, '=' included, maps to -1.
constexpr std::array<signed char, 256> makeReverse() {
    std::array<signed char, 256> table{};
    for (auto& t : table) t = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return table;
}
constexpr auto kReverse = makeReverse();

}  // namespace

Result<std::string> aesCbcEncrypt(std::string_view bytes, std::string_view key, std::string_view iv) {
    if (bytes.empty()) return Result<std::string>::failure("plainText: the input is empty");
    if (auto bad = checkKey(key, iv); !bad.empty()) return Result<std::string>::failure(bad);
    return run(true, bytes, key, iv);
}

Result<std::string> aesCbcDecrypt(std::string_view bytes, std::string_view key, std::string_view iv) {
    if (bytes.empty()) return Result<std::string>::failure("cipherText: the input is empty");
    if (auto bad = checkKey(key, iv); !bad.empty()) return Result<std::string>::failure(bad);
    // Padded cipher text is whole blocks, so a length such as 17 is refused here with a clear
    // message before OpenSSL sees it.
    if (bytes.size() % kBlock != 0)
        return Result<std::string>::failure("cipherText: " + std::to_string(bytes.size()) +
                                            " bytes is not a whole number of 16-byte blocks");
    return run(false, bytes, key, iv);
}

Result<std::string> aesEncrypt(std::string_view plainText, std::string_view key, std::string_view iv) {
    auto raw = aesCbcEncrypt(plainText, key, iv);
    if (!raw) return raw;
    return base64Encode(raw.value());
}

Result<std::string> aesDecrypt(std::string_view cipherText, std::string_view key, std::string_view iv) {
    if (cipherText.empty()) return Result<std::string>::failure("cipherText: the input is empty");
    // The key is checked before the Base64, so a bad key is reported as such even when the text is
    // damaged too.
    if (auto bad = checkKey(key, iv); !bad.empty()) return Result<std::string>::failure(bad);
    auto raw = base64Decode(cipherText);
    if (!raw) return Result<std::string>::failure("cipherText: " + raw.error());
    return aesCbcDecrypt(raw.value(), key, iv);
}

std::string base64Encode(std::string_view bytes) {
    std::string out;
    // Each started group of 3 bytes takes 4 characters: 5 bytes need (5 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Going through unsigned char keeps bytes of 0x80 and above from being sign-extended and
    // spoiling the shifts.
    auto at = [&](std::size_t n) { return static_cast<unsigned char>(bytes[n]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes form 24 bits, read as four 6-bit indexes: "Man" is 0x4D616E, giving 19, 22,
        // 5 and 46, which is "TWFu".
        const unsigned v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes may be left; the missing bits count as zero and '=' fills the group, so "M"
    // becomes "TQ==" and "Ma" becomes "TWE=".
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const unsigned v = at(i) << 16;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += "==";
    } else if (rest == 2) {
        const unsigned v = at(i) << 16 | at(i + 1) << 8;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += '=';
    }
    return out;
}

// Each group of four characters is gathered into 24 bits and split into up to three bytes. "TQ=="
// gives "M", while "TR==" leaves 0x1000 under the padding and fails. Empty text decodes to an
// empty string.
Result<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return Result<std::string>::failure("bad Base64: length " + std::to_string(text.size()) +
                                            " is not a multiple of 4");
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        unsigned v = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            int d = kReverse[static_cast<unsigned char>(c)];
            // '=' counts as zero bits only in the padded places at the end of the last group;
            // anywhere else it keeps its -1 and fails below.
            if (c == '=' && last && j >= 4 - padding) d = 0;
            if (d < 0)
                return Result<std::string>::failure("bad Base64: unexpected character at " + std::to_string(i + j));
            v = v << 6 | static_cast<unsigned>(d);
        }
        out += static_cast<char>(v >> 16 & 0xff);
        // Two padding characters leave only the first byte of the last group, one leaves two.
        if (!last || padding < 2) out += static_cast<char>(v >> 8 & 0xff);
        if (!last || padding < 1) out += static_cast<char>(v & 0xff);
        // Bits hidden under the padding must be zero, or two texts would decode to the same bytes.
        if (last && ((padding == 1 && (v & 0xff)) || (padding == 2 && (v & 0xffff))))
            return Result<std::string>::failure("bad Base64: non-zero bits before the padding");
    }
    return out;
}

}  // namespace transport
