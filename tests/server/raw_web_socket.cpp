/*
 * Plays the client side of a WebSocket by hand: the constructor connects and upgrades, join() does
 * the socket.io handshake, and the static builders return masked frames as plain strings that can
 * be strung together for one sendAll. Incoming bytes collect in buffer_, and readText cuts whole
 * frames off its front, so a frame split over several reads, or several in one read, come out
 * right. Waits run to a fixed point in time, so retries do not lengthen them.
 */
#include "tests/server/raw_web_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace server::test {

namespace {

using Clock = std::chrono::steady_clock;

int millisUntil(Deadline until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    // One poll lasts a second at most and waitFor repeats it until the deadline; a negative value
    // would make poll wait without end.
    return static_cast<int>(std::clamp<long long>(left, 0, 1000));
}

bool waitFor(int fd, short events, Deadline until) {
    // Polls at least once, so data already there is seen even when the deadline has passed.
    do {
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, millisUntil(until));
        // Also true when the socket has failed or hung up; the send or recv that follows then
        // reports it.
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    } while (Clock::now() < until);
    return false;
}

// The server's frame at the start of `bytes` (no mask; the length in 7 bits, or 16 or 64 after
// them): its opcode, where its payload starts and how long it is; nothing until all of it is there.
struct ServerFrame {
    unsigned opcode;
    size_t header;
    size_t length;
};
std::optional<ServerFrame> frameAt(const std::string& bytes) {
    if (bytes.size() < 2) return std::nullopt;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    ServerFrame frame{byte(0) & 0x0Fu, 2, byte(1) & 0x7Fu};
    if (frame.length >= 126) {
        const size_t extra = frame.length == 126 ? 2 : 8;
        if (bytes.size() < 2 + extra) return std::nullopt;
        frame.length = 0;
        // The longer lengths are big-endian: the bytes 0x81 0x7E 0x01 0x00 announce a payload of
        // 256 that starts at offset 4.
        for (size_t i = 0; i < extra; ++i) frame.length = (frame.length << 8) | byte(2 + i);
        frame.header += extra;
    }
    // Subtracting cannot wrap, as the header is known to be there, while adding a huge 64-bit
    // length to the header could.
    if (bytes.size() - frame.header < frame.length) return std::nullopt;
    return frame;
}

constexpr unsigned kCloseFrame = 0x8;

}  // namespace

int connectFrom(uint16_t port, const std::string& from) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    // Binding before connecting fixes the source address; the local port stays 0, so the kernel
    // picks one.
    if (inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
        inet_pton(AF_INET, "127.0.0.1", &server.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

RawWebSocket::RawWebSocket(uint16_t port, const std::string& from) : fd_(connectFrom(port, from)) {
    if (fd_ < 0) return;
    const std::string upgrade =
        "GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
        "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    const Deadline until = Clock::now() + std::chrono::seconds(5);
    if (!sendAll(upgrade, until)) return;
    size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
        if (!receive(until)) return;
    open_ = buffer_.compare(0, 12, "HTTP/1.1 101") == 0;
    // Only the upgrade answer is removed: the server's first frame may have come in the same read,
    // and readText needs it.
    buffer_.erase(0, end + 4);
}

RawWebSocket::~RawWebSocket() {
    if (fd_ >= 0) ::close(fd_);
}

bool RawWebSocket::join() {
    const auto opening = readText(std::chrono::seconds(5));
    // Engine.IO opens with type 0 and a JSON object. "40" is an Engine.IO message (4) holding a
    // socket.io connect (0), and the server accepts with the same prefix; a refusal starts with
    // "44" and gives false.
    if (!opening || opening->rfind("0{", 0) != 0) return false;
    if (!sendAll(frame("40"), Clock::now() + std::chrono::seconds(5))) return false;
    const auto joined = readText(std::chrono::seconds(5));
    return joined && joined->rfind("40", 0) == 0;
}

std::string RawWebSocket::frame(std::string_view text) {
    std::string out(1, '\x81');  // final fragment, text
    const size_t n = text.size();
    if (n < 126) {
        // The high bit says a mask follows; a text of 5 bytes gives 0x85.
        out += static_cast<char>(0x80 | n);
    } else if (n < 65536) {
        // 0xFE is the mask bit with 126, which announces a 16-bit length, high byte first: 300
        // becomes 0x01 0x2C. 0xFF below is the same with 127 and 64 bits.
        out += '\xFE';
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xFF);
    } else {
        out += '\xFF';
        for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
    }
    out.append(4, '\0');  // a mask of zeros leaves the payload as it is
    out.append(text);
    return out;
}

std::string RawWebSocket::event(const std::string& name, const nlohmann::json& arg) {
    // "42" is an Engine.IO message (4) holding a socket.io event (2), so the text reads
    // 42["name",arg].
    return frame("42" + nlohmann::json::array({name, arg}).dump());
}

std::string RawWebSocket::request(const std::string& en, const nlohmann::json& data) {
    return event("req", {{"en", en}, {"data", data}});
}

bool RawWebSocket::sendAll(std::string_view bytes, Deadline until) {
    while (!bytes.empty()) {
        if (!waitFor(fd_, POLLOUT, until)) return false;
        // Room for some bytes is not room for all of them; a blocking send could wait past the
        // deadline once the server stops reading.
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (sent > 0) bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

bool RawWebSocket::receive(Deadline until) {
    if (!waitFor(fd_, POLLIN, until)) return false;
    char chunk[65536];
    const ssize_t got = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got > 0) buffer_.append(chunk, static_cast<size_t>(got));
    // A read that found nothing or was interrupted still counts as success: the connection stands,
    // and the caller's loop tries again until its deadline.
    return got > 0 || (got < 0 && (errno == EAGAIN || errno == EINTR));
}

std::optional<std::string> RawWebSocket::readText(std::chrono::milliseconds timeout) {
    const Deadline until = Clock::now() + timeout;
    for (;;) {
        // Frames already in the buffer are served before the clock is looked at, so even a timeout
        // of 0 returns one that has arrived.
        if (const std::optional<ServerFrame> frame = frameAt(buffer_)) {
            std::string payload = buffer_.substr(frame->header, frame->length);
            buffer_.erase(0, frame->header + frame->length);
            if (frame->opcode == kCloseFrame) return std::nullopt;
            if (frame->opcode == 0x1) return payload;
            continue;  // a control frame
        }
        if (Clock::now() >= until || !receive(until)) return std::nullopt;
    }
}

bool RawWebSocket::discardUntil(Deadline until) {
    // It starts from what readText left over (a reply and the close after it may arrive in one
    // read) and then keeps a buffer of its own, so it can run beside sendAll, which never touches
    // buffer_; a close frame ends the connection as surely as the end of the stream does (the
    // server then only waits for our answer to it).
    std::string pending = std::exchange(buffer_, {});
    auto closeArrived = [&pending] {
        // An incomplete frame stays in `pending` until later reads finish it.
        while (const std::optional<ServerFrame> frame = frameAt(pending)) {
            if (frame->opcode == kCloseFrame) return true;
            pending.erase(0, frame->header + frame->length);
        }
        return false;
    };
    char chunk[65536];
    // The close check comes before the clock, so a close frame left over from readText gives false
    // even when `until` has passed.
    while (!closeArrived()) {
        if (Clock::now() >= until) return true;
        if (!waitFor(fd_, POLLIN, until)) continue;
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) return false;
        if (got > 0) pending.append(chunk, static_cast<size_t>(got));
    }
    return false;
}

}  // namespace server::test
