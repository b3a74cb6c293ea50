/*
 * Sends a request string unchanged over one loopback connection, gathers the whole answer stream
 * and only then splits it into replies. All pipelined answers share one buffer: each parsed reply
 * is cut off its front, and the loop stops at the first one that is not whole. The five-second
 * deadline is fixed before sending starts, so time spent sending shortens the reading.
 */
#include "tests/server/raw_http.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "tests/server/raw_web_socket.h"

namespace server::test {
namespace {

using Clock = std::chrono::steady_clock;

// Everything the server sends until it closes or `until` passes.
std::string readAll(int fd, Clock::time_point until) {
    std::string bytes;
    char chunk[65536];
    while (Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        // The deadline can pass between the loop's check and this line, and poll takes a negative
        // timeout as "wait forever", hence the floor of 0.
        if (::poll(&p, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) break;
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        // The end of the stream and an error both end the reading, and what came before them is
        // kept.
        if (got <= 0) break;
        bytes.append(chunk, static_cast<size_t>(got));
    }
    return bytes;
}

// Takes the reply at the start of `bytes` off it; a status of 0 when none is whole.
RawHttpReply takeReply(std::string& bytes, bool head) {
    RawHttpReply reply;
    const size_t end = bytes.find("\r\n\r\n");
    if (end == std::string::npos || bytes.compare(0, 5, "HTTP/") != 0) return reply;
    const std::string top = bytes.substr(0, end);
    size_t line = top.find("\r\n");
    // "HTTP/1.1 " is nine characters, so "HTTP/1.1 404 Not Found" gives 404.
    const int status = std::atoi(top.substr(9, 3).c_str());
    // `line` is the line break in front of the next field, which is why the name starts at line +
    // 2; the last field has no break after it and ends the loop.
    while (line != std::string::npos) {
        const size_t next = top.find("\r\n", line + 2);
        const std::string field = top.substr(line + 2, next == std::string::npos ? std::string::npos : next - line - 2);
        const size_t colon = field.find(':');
        if (colon != std::string::npos) {
            std::string name = field.substr(0, colon);
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            const size_t value = field.find_first_not_of(' ', colon + 1);
            // A header sent twice keeps its last value.
            reply.headers[name] = value == std::string::npos ? "" : field.substr(value);
        }
        line = next;
    }
    // A HEAD answer may state a length, but no body follows; counting it would swallow the start
    // of the next reply. With no content-length the body is taken as empty.
    const size_t length = head ? 0 : static_cast<size_t>(std::atoll(reply.header("content-length").c_str()));
    // The headers are filled in by now, but the status is still 0 and `bytes` is untouched, so a
    // cut-off body counts as no reply.
    if (bytes.size() < end + 4 + length) return reply;
    reply.status = status;
    reply.body = bytes.substr(end + 4, length);
    bytes.erase(0, end + 4 + length);
    return reply;
}

}  // namespace

std::vector<RawHttpReply> rawHttp(uint16_t port, const std::string& request, std::vector<bool> heads) {
    std::vector<RawHttpReply> replies;
    const int fd = connectFrom(port, "127.0.0.1");
    if (fd < 0) return replies;
    const auto until = Clock::now() + std::chrono::seconds(5);
    size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the server may refuse before it has read everything
        sent += static_cast<size_t>(n);
    }
    std::string bytes = readAll(fd, until);
    ::close(fd);
    for (size_t i = 0;; ++i) {
        RawHttpReply reply = takeReply(bytes, i < heads.size() && heads[i]);
        if (reply.status == 0) break;
        replies.push_back(std::move(reply));
    }
    return replies;
}

RawHttpReply rawGet(uint16_t port, const std::string& target, const std::string& headers) {
    std::vector<RawHttpReply> replies =
        rawHttp(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + headers +
                          "Connection: close\r\n\r\n");
    return replies.empty() ? RawHttpReply{} : replies.front();
}

}  // namespace server::test
