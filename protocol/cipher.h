#pragma once
// The payload cipher shared by client and server: AES-CBC with PKCS#7 padding, and standard Base64
// (with padding, no line breaks) for carrying the cipher text inside JSON.
#include <string>
#include <string_view>

#include "protocol/result.h"

namespace transport {

// Key of 16, 24 or 32 bytes selects AES-128, -192 or -256; the vector is 16 bytes.
// Text in, Base64 out. Fails on empty input ("plainText"), empty or badly sized key or vector ("Key").
Result<std::string> aesEncrypt(std::string_view plainText, std::string_view key, std::string_view iv);

// Base64 in, text out. Fails on empty input ("cipherText"), a bad key or vector ("Key"), bad Base64,
// a length that is not whole blocks, or bad padding (which is also what a wrong key usually gives).
Result<std::string> aesDecrypt(std::string_view cipherText, std::string_view key, std::string_view iv);

// The raw forms, bytes in and bytes out, for callers that do their own text coding.
Result<std::string> aesCbcEncrypt(std::string_view bytes, std::string_view key, std::string_view iv);
Result<std::string> aesCbcDecrypt(std::string_view bytes, std::string_view key, std::string_view iv);

std::string base64Encode(std::string_view bytes);
// Strict: standard alphabet, length a multiple of 4, padding only at the end.
Result<std::string> base64Decode(std::string_view text);

}  // namespace transport
