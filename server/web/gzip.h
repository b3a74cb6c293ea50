#pragma once
// Gzip of a whole file in memory, for the browser build's files: done once when they are loaded,
// never per request.
#include <string>
#include <string_view>

namespace server::web {

// The gzip stream (RFC 1952) of `bytes` at the best compression; throws std::runtime_error when
// zlib fails (out of memory).
std::string gzipCompress(std::string_view bytes);

// Whether `bytes` starts like a gzip stream: a `.gz` file from the build is checked before it is
// served as the compressed form of its original.
bool looksGzipped(std::string_view bytes);

}  // namespace server::web
