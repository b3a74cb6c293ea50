#pragma once
// HTTP/1.1 over a bare loopback socket, for requests a well-behaved client library would tidy up
// first (dot segments, escapes, odd methods, oversized headers) and for reading every header.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace server::test {

struct RawHttpReply {
    int status = 0;                              // 0: no answer before the connection ended or the time ran out
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    std::string header(const std::string& lowerName) const {
        auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
};

// Sends `request` as written (it should end its last request with "Connection: close") and reads
// until the server closes, at most 5 seconds. Each answer in the stream is one reply; a HEAD's
// answer, which has a length and no body, must be named in `heads` by its place (0 first).
std::vector<RawHttpReply> rawHttp(uint16_t port, const std::string& request, std::vector<bool> heads = {});

// One GET of `target` with the given extra header lines (each ending in "\r\n").
RawHttpReply rawGet(uint16_t port, const std::string& target, const std::string& headers = "");

}  // namespace server::test
