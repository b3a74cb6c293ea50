/*
 * Compresses a byte string to gzip with a single zlib call, and tells from size and leading bytes
 * whether data could already be gzip.
 */
#include "server/web/gzip.h"

#include <zlib.h>

#include <stdexcept>

namespace server::web {

std::string gzipCompress(std::string_view bytes) {
    z_stream stream{};
    // 15 window bits plus 16: zlib writes the gzip header and trailer itself.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("gzip: cannot start the compressor");
    // Room for the worst case, so one Z_FINISH call can complete; only Z_STREAM_END then means
    // success.
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const size_t written = stream.total_out;
    deflateEnd(&stream);
    // Tested after deflateEnd, so a failure releases zlib's state too.
    if (result != Z_STREAM_END) throw std::runtime_error("gzip: compression failed");
    out.resize(written);
    return out;
}

bool looksGzipped(std::string_view bytes) {
    // 18 is the 10-byte header plus the 8-byte trailer. Without the cast, 0x8b would be negative
    // where char is signed.
    return bytes.size() >= 18 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
           static_cast<unsigned char>(bytes[1]) == 0x8b && bytes[2] == 8;
}

}  // namespace server::web
