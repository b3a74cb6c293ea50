// The only file that sees Boost.Beast: the HTTP listener, the WebSocket sessions and their
// heartbeat, in the clear or over TLS (the same sessions on an OpenSSL stream). Each connection's
// handlers run under its own mutex (LockedExecutor); whoever runs the game (the game thread, or a
// network thread running a request at once) takes that mutex to start a write itself, so a reply
// leaves without waiting for a network thread to wake up.
// What a connection can make the server hold is bounded: its events handed to the game and not
// yet run (reading stops at the budget, so TCP pushes back on the sender), the replies waiting to
// be written (a client that does not read is dropped), the connections in all and per address,
// and its share of the log.
#include <sys/resource.h>

#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

#include "protocol/locked_executor.h"
#include "protocol/socket_io.h"
#include "server/log_limiter.h"
#include "server/random_ids.h"
#include "server/sio/engine_io_session.h"
#include "server/sio/socket_io_server.h"

namespace server::sio {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using transport::ConnectionMutex;
using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

constexpr auto kHttpTimeout = std::chrono::seconds(30);
constexpr size_t kHttpRequestLimit = 16 * 1024;
// Descriptors kept for the database, its log, the listener and the runtime when the connection
// limit is derived from the process's descriptor limit.
constexpr int kDescriptorReserve = 128;
// How long the accept loop rests when it cannot take a connection (no descriptor left, or the
// server full): the waiting connection stays queued, so trying again at once would spin.
constexpr auto kAcceptPause = std::chrono::milliseconds(50);

class BeastServer;

// Splits "/path?a=1&b=2" into the path and a lookup of query parameters.
struct Target {
    std::string path;
    std::string rawQuery;
    std::map<std::string, std::string> query;
};

Target parseTarget(std::string_view target) {
    Target out;
    const size_t question = target.find('?');
    out.path = std::string(target.substr(0, question));
    if (question == std::string_view::npos) return out;
    std::string_view rest = target.substr(question + 1);
    out.rawQuery = std::string(rest);
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        const size_t eq = pair.find('=');
        if (eq != std::string_view::npos) out.query[std::string(pair.substr(0, eq))] = std::string(pair.substr(eq + 1));
        else out.query[std::string(pair)] = "";
        rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    }
    return out;
}

bool isSocketIoPath(const std::string& path) { return path == "/socket.io/" || path == "/socket.io"; }

// The peer's address for the log, or "" when the socket has none any more.
std::string peerOf(const tcp::socket& socket) {
    beast::error_code ec;
    const tcp::endpoint peer = socket.remote_endpoint(ec);
    return ec ? std::string() : peer.address().to_string() + ":" + std::to_string(peer.port());
}

// The peer's address without the port: the source of its log lines before it has a sid.
std::string addressOf(const tcp::socket& socket) {
    beast::error_code ec;
    const tcp::endpoint peer = socket.remote_endpoint(ec);
    return ec ? std::string("unknown peer") : peer.address().to_string();
}

// The connections open now, in all and per address. A Slot is one of them, from its accept until
// the session holding it goes away with its socket.
class ConnectionCounts : public std::enable_shared_from_this<ConnectionCounts> {
public:
    class Slot {
    public:
        Slot(std::shared_ptr<ConnectionCounts> counts, net::ip::address address)
            : counts_(std::move(counts)), address_(std::move(address)) {}
        ~Slot() { counts_->release(address_); }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

    private:
        std::shared_ptr<ConnectionCounts> counts_;
        net::ip::address address_;
    };

    ConnectionCounts(int total, int perAddress) : total_(total), perAddress_(perAddress) {}

    // A slot for a connection from `address`, or null and why not.
    std::unique_ptr<Slot> take(const net::ip::address& address, std::string& refusal) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (open_ >= total_) {
            refusal = "the server holds its limit of " + std::to_string(total_) + " connections";
            return nullptr;
        }
        int& fromAddress = byAddress_[address];
        if (fromAddress >= perAddress_) {
            refusal = "its address holds its limit of " + std::to_string(perAddress_) + " connections";
            return nullptr;
        }
        ++fromAddress;
        ++open_;
        return std::make_unique<Slot>(shared_from_this(), address);
    }
    bool full() {
        std::lock_guard<std::mutex> lock(mutex_);
        return open_ >= total_;
    }
    int open() {
        std::lock_guard<std::mutex> lock(mutex_);
        return open_;
    }

private:
    void release(const net::ip::address& address) {
        std::lock_guard<std::mutex> lock(mutex_);
        --open_;
        auto it = byAddress_.find(address);
        if (it != byAddress_.end() && --it->second <= 0) byAddress_.erase(it);
    }

    const int total_;
    const int perAddress_;
    std::mutex mutex_;
    int open_ = 0;
    std::map<net::ip::address, int> byAddress_;
};
using Slot = ConnectionCounts::Slot;

// The connection limit when none is set: what the descriptor limit leaves after the reserve.
int derivedConnectionLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1 << 20;
    const rlim_t usable = limit.rlim_cur > static_cast<rlim_t>(2 * kDescriptorReserve)
                              ? limit.rlim_cur - kDescriptorReserve
                              : limit.rlim_cur / 2;
    return static_cast<int>(std::min<rlim_t>(usable, 1 << 20));
}

// Reads the server's certificate chain and private key. A key with a pass phrase is refused
// rather than asked for on the terminal. Errors name the files, never what they hold.
ssl::context makeTlsContext(const std::string& certFile, const std::string& keyFile) {
    if (certFile.empty() != keyFile.empty())
        throw std::runtime_error(certFile.empty() ? "a TLS key needs its certificate (--tls-cert)"
                                                  : "a TLS certificate needs its key (--tls-key)");
    for (const auto& [what, file] : {std::pair{"certificate", &certFile}, std::pair{"key", &keyFile}}) {
        std::error_code fileError;
        if (!std::filesystem::is_regular_file(*file, fileError) || !std::ifstream(*file))
            throw std::runtime_error(std::string("cannot read the TLS ") + what + " file " + *file);
    }
    ssl::context context(ssl::context::tls_server);
    context.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                        ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    auto askedForPassPhrase = std::make_shared<bool>(false);
    context.set_password_callback([askedForPassPhrase](std::size_t, ssl::context::password_purpose) {
        *askedForPassPhrase = true;
        return std::string();
    });
    beast::error_code ec;
    context.use_certificate_chain_file(certFile, ec);
    if (ec)
        throw std::runtime_error("the TLS certificate file " + certFile + " holds no usable certificate (" +
                                 ec.message() + ")");
    context.use_private_key_file(keyFile, ssl::context::pem, ec);
    if (ec && *askedForPassPhrase)
        throw std::runtime_error("the TLS key file " + keyFile + " is protected by a pass phrase; give it without one");
    if (ec && ERR_GET_REASON(static_cast<unsigned long>(ec.value())) == X509_R_KEY_VALUES_MISMATCH)
        throw std::runtime_error("the TLS key file " + keyFile + " does not belong to the certificate " + certFile);
    if (ec)
        throw std::runtime_error("the TLS key file " + keyFile + " holds no usable private key (" + ec.message() + ")");
    return context;
}

// What the server holds of a WebSocket connection, whichever stream it runs on.
class Connection {
public:
    virtual ~Connection() = default;
    // From whoever holds the game loop (one thread at a time).
    virtual void sendFromOutside(std::string frame) = 0;
    // From whoever holds the game loop: closes once the frames sent before have left.
    virtual void closeFromOutside() = 0;
    // Only when no network thread runs any more (server stop).
    virtual void forceClose() = 0;
    // From any thread: the game has run one of the connection's events.
    virtual void requestDone() = 0;
};

template <class Stream>
class WsSession final : public Connection, public std::enable_shared_from_this<WsSession<Stream>> {
public:
    WsSession(Stream&& stream, std::shared_ptr<ConnectionMutex> mutex, std::unique_ptr<Slot> slot, BeastServer& server);
    void run(http::request<http::string_body> request);
    // With the connection's mutex held (every handler of the connection holds it).
    void send(std::string frame);
    void sendFromOutside(std::string frame) override {
        writer_.write(ws_.get_executor(), *mutex_, this->shared_from_this(),
                      [this, frame = std::move(frame)]() mutable { send(std::move(frame)); });
    }
    void closeFromOutside() override {
        writer_.write(ws_.get_executor(), *mutex_, this->shared_from_this(), [this] {
            if (!finished_) closeGracefully();
        });
    }
    void forceClose() override {
        std::lock_guard<ConnectionMutex> lock(*mutex_);
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }
    void requestDone() override;

private:
    std::shared_ptr<WsSession> self() { return this->shared_from_this(); }
    void onAccept(beast::error_code ec);
    void doRead();
    // Reads on unless the connection's budget of events is with the game; requestDone() resumes.
    void readNext();
    void resumeRead();
    void onRead(beast::error_code ec, size_t bytes);
    void doWrite();
    // The client does not read what it is sent: drop it and what waits for it.
    void dropSlowReader();
    void onWrite(beast::error_code ec, size_t bytes);
    void schedulePing();
    void onPingDue(beast::error_code ec);
    void onPongDue(beast::error_code ec);
    void closeGracefully();
    void finish(const std::string& reason);
    void closeSocket();
    void log(const std::string& line);

    std::unique_ptr<Slot> slot_;  // first, so it is given back after the socket is closed
    websocket::stream<Stream> ws_;
    std::shared_ptr<ConnectionMutex> mutex_;
    transport::OutsideWriter writer_;
    BeastServer& server_;
    EngineIoSession eio_;
    http::request<http::string_body> request_;
    beast::flat_buffer buffer_;
    std::deque<std::string> queue_;
    size_t queuedBytes_ = 0;
    std::atomic<int> inFlight_{0};  // events handed to the game and not yet run
    bool readPaused_ = false;
    // Serves both the wait before a ping and the wait for its pong; setting a new expiry cancels
    // whichever was pending.
    net::steady_timer pingTimer_;
    // Set once, by finish(). From then on send() drops frames and the heartbeat stops.
    bool finished_ = false;
    // Set when a close was requested with frames still queued; onWrite completes the close once
    // the queue is empty.
    bool closeAfterWrites_ = false;
};

template <class Stream>
class HttpSession : public std::enable_shared_from_this<HttpSession<Stream>> {
public:
    template <class... TlsContext>
    HttpSession(tcp::socket&& socket, std::shared_ptr<ConnectionMutex> mutex, std::unique_ptr<Slot> slot,
                BeastServer& server, TlsContext&... tls)
        : slot_(std::move(slot)), stream_(std::move(socket), tls...), mutex_(std::move(mutex)), server_(server) {}
    void run();

private:
    std::shared_ptr<HttpSession> self() { return this->shared_from_this(); }
    void onTlsHandshake(beast::error_code ec);
    void doRead();
    void onRead(beast::error_code ec, size_t bytes);
    void respond(HttpReply reply);
    void onWrite(bool keepAlive, beast::error_code ec, size_t bytes);
    // Ends the connection from our side: TLS says goodbye first, plain TCP just stops sending.
    void closeStream();

    std::unique_ptr<Slot> slot_;  // first, so it is given back after the socket is closed; handed on to its WebSocket
    Stream stream_;
    std::shared_ptr<ConnectionMutex> mutex_;  // the connection's, handed on to its WebSocket
    BeastServer& server_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::request<http::string_body> request_;
    std::shared_ptr<http::response<http::span_body<const char>>> response_;
    std::shared_ptr<const std::string> body_;  // what response_ points into, until it is written
};

class BeastServer final : public SocketIoServer {
public:
    BeastServer(SocketIoOptions options, SocketIoHooks hooks)
        : options_(options),
          hooks_(std::move(hooks)),
          connectionLog_(options.logLinesPerSecond),
          acceptor_(ioc_),
          acceptPause_(ioc_) {}
    ~BeastServer() override { stop(); }

    uint16_t start(const std::string& host, uint16_t port) override;
    void stop() override;
    void emit(const std::string& sid, const std::string& event, const nlohmann::json& payload) override;
    void hangUp(const std::string& sid) override;
    void requestDone(const std::string& sid) override;
    // Set before the network threads start, so any of them (a scrape) may read it.
    int connections() const override { return counts_ ? counts_->open() : 0; }

    const SocketIoOptions& options() const { return options_; }
    const SocketIoHooks& hooks() const { return hooks_; }
    bool stopping() const { return stopping_.load(); }
    void log(const std::string& line) const {
        if (hooks_.log) hooks_.log(line);
    }
    // A line caused by one connection (or one address, before a connection has a sid), within
    // that source's share of the log.
    void logFrom(const std::string& source, const std::string& line) {
        if (hooks_.log) connectionLog_.log(source, line, hooks_.log);
    }

    void add(const std::string& sid, const std::shared_ptr<Connection>& session) {
        std::lock_guard<std::mutex> lock(mutex_);
        sessions_[sid] = session;
    }
    void remove(const std::string& sid) {
        std::lock_guard<std::mutex> lock(mutex_);
        sessions_.erase(sid);
    }

private:
    std::shared_ptr<Connection> find(const std::string& sid) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = sessions_.find(sid);
        return it == sessions_.end() ? nullptr : it->second.lock();
    }
    void doAccept();
    void pauseAccept();
    void onAccept(std::shared_ptr<ConnectionMutex> mutex, beast::error_code ec, tcp::socket socket);

    SocketIoOptions options_;
    SocketIoHooks hooks_;
    LogLimiter connectionLog_;
    std::shared_ptr<ConnectionCounts> counts_;  // set by start()
    std::optional<ssl::context> tls_;           // set by start() when a certificate is configured
    net::io_context ioc_;
    tcp::acceptor acceptor_;
    net::steady_timer acceptPause_;
    std::vector<std::thread> threads_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::map<std::string, std::weak_ptr<Connection>> sessions_;
};

// ---- WsSession ----

template <class Stream>
WsSession<Stream>::WsSession(Stream&& stream, std::shared_ptr<ConnectionMutex> mutex, std::unique_ptr<Slot> slot,
                             BeastServer& server)
    : slot_(std::move(slot)),
      ws_(std::move(stream)),
      mutex_(std::move(mutex)),
      server_(server),
      eio_(randomHex(20), server.options().pingIntervalMs, server.options().pingTimeoutMs, server.options().maxPayload),
      pingTimer_(ws_.get_executor()) {}

// Takes over after HttpSession has read the upgrade request. The options are set before the accept
// so that they already cover the handshake.
template <class Stream>
void WsSession<Stream>::run(http::request<http::string_body> request) {
    request_ = std::move(request);
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = kHttpTimeout;
    timeouts.idle_timeout = websocket::stream_base::none();  // our own heartbeat watches idling
    timeouts.keep_alive_pings = false;
    ws_.set_option(timeouts);
    // A larger message makes the read fail, which ends the session through onRead.
    ws_.read_message_max(server_.options().maxPayload);
    ws_.async_accept(request_, beast::bind_front_handler(&WsSession::onAccept, self()));
}

template <class Stream>
void WsSession<Stream>::onAccept(beast::error_code ec) {
    if (ec) {
        const tcp::socket& socket = beast::get_lowest_layer(ws_).socket();
        server_.logFrom(addressOf(socket), "websocket handshake with " + peerOf(socket) + " failed: " + ec.message());
        return;
    }
    server_.add(eio_.sid(), self());
    send(eio_.openFrame());
    schedulePing();
    doRead();
}

template <class Stream>
void WsSession<Stream>::doRead() {
    ws_.async_read(buffer_, beast::bind_front_handler(&WsSession::onRead, self()));
}

template <class Stream>
void WsSession<Stream>::onRead(beast::error_code ec, size_t) {
    if (ec) {
        finish(ec == websocket::error::closed ? "" : "read: " + ec.message());
        return;
    }
    if (!ws_.got_text()) {
        buffer_.consume(buffer_.size());
        log("binary frame ignored");
        readNext();
        return;
    }
    const std::string frame = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    FrameOutcome outcome = eio_.onFrame(frame);
    if (outcome.pong && !finished_) schedulePing();  // also lets go of the wait for this pong
    for (std::string& reply : outcome.replies) send(std::move(reply));
    // Our own reasons, which quote at most a character or two of the frame: a longer clip keeps
    // them whole and still bounds the line.
    if (!outcome.problem.empty()) log(LogLimiter::clip(outcome.problem, 2 * LogLimiter::kClipLength));
    if (!server_.stopping()) {
        const SocketIoHooks& hooks = server_.hooks();
        if (outcome.connected && hooks.onConnect) {
            beast::error_code unknown;  // a peer already gone: no address, and the hook still runs
            const auto peer = beast::get_lowest_layer(ws_).socket().remote_endpoint(unknown);
            hooks.onConnect(eio_.sid(), unknown ? std::string() : peer.address().to_string());
        }
        if (outcome.event && hooks.onEvent) {
            ++inFlight_;  // before the hook: the game may have run the event when it returns
            hooks.onEvent(eio_.sid(), outcome.event->name, outcome.event->args);
        }
        if (outcome.disconnected && hooks.onDisconnect) hooks.onDisconnect(eio_.sid());
    }
    if (outcome.close) {
        closeGracefully();
        return;
    }
    readNext();
}

template <class Stream>
void WsSession<Stream>::readNext() {
    if (inFlight_.load() >= server_.options().maxRequestsInFlight) {
        readPaused_ = true;  // TCP pushes back on the sender meanwhile
        return;
    }
    doRead();
}

template <class Stream>
void WsSession<Stream>::requestDone() {
    // Only the event that brings the count back under the budget can have paused the reading.
    if (inFlight_.fetch_sub(1) < server_.options().maxRequestsInFlight) return;
    net::post(ws_.get_executor(), [self = self()] { self->resumeRead(); });
}

template <class Stream>
void WsSession<Stream>::resumeRead() {
    if (!readPaused_ || finished_ || inFlight_.load() >= server_.options().maxRequestsInFlight) return;
    readPaused_ = false;
    doRead();
}

template <class Stream>
void WsSession<Stream>::send(std::string frame) {
    if (finished_) return;
    const bool writing = !queue_.empty();
    queuedBytes_ += frame.size();
    queue_.push_back(std::move(frame));
    if (queuedBytes_ > server_.options().maxWriteQueueBytes) return dropSlowReader();
    if (!writing) doWrite();
}

template <class Stream>
void WsSession<Stream>::dropSlowReader() {
    // The frame being written stays until its write ends (the write refers to it); the rest goes now.
    const bool writing = queue_.size() > 1;
    queue_.erase(queue_.begin() + (writing ? 1 : 0), queue_.end());
    queuedBytes_ = queue_.empty() ? 0 : queue_.front().size();
    finish("not reading: over " + std::to_string(server_.options().maxWriteQueueBytes) +
           " bytes waiting to be written");
    closeSocket();
}

template <class Stream>
void WsSession<Stream>::doWrite() {
    ws_.text(true);
    // The buffer only points into the front string, which is why the frame is not popped until
    // onWrite.
    ws_.async_write(net::buffer(queue_.front()), beast::bind_front_handler(&WsSession::onWrite, self()));
}

template <class Stream>
void WsSession<Stream>::onWrite(beast::error_code ec, size_t) {
    if (ec) {
        finish("write: " + ec.message());
        return;
    }
    queuedBytes_ -= queue_.front().size();
    queue_.pop_front();
    if (!queue_.empty()) {
        doWrite();
    } else if (closeAfterWrites_) {
        closeGracefully();
    }
}

// Starts the heartbeat cycle, or starts it over when a pong arrives. With an interval of 25000 ms
// and a timeout of 20000 ms, a client that never answers is dropped about 45 s after the cycle
// began.
template <class Stream>
void WsSession<Stream>::schedulePing() {
    pingTimer_.expires_after(std::chrono::milliseconds(server_.options().pingIntervalMs));
    pingTimer_.async_wait(beast::bind_front_handler(&WsSession::onPingDue, self()));
}

template <class Stream>
void WsSession<Stream>::onPingDue(beast::error_code ec) {
    // A cancelled or rescheduled timer arrives here with an error, which must not send a ping.
    if (ec || finished_) return;
    send(eio_.ping());
    pingTimer_.expires_after(std::chrono::milliseconds(server_.options().pingTimeoutMs));
    pingTimer_.async_wait(beast::bind_front_handler(&WsSession::onPongDue, self()));
}

template <class Stream>
void WsSession<Stream>::onPongDue(beast::error_code ec) {
    // A pong that came in as this wait ended has scheduled the next ping already.
    if (ec || finished_ || !eio_.pongOverdue()) return;
    finish("no pong within pingTimeout");
    closeSocket();
}

template <class Stream>
void WsSession<Stream>::closeSocket() {
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws_).socket().close(ignored);
}

template <class Stream>
void WsSession<Stream>::log(const std::string& line) {
    server_.logFrom(eio_.sid(), eio_.sid() + ": " + line);
}

// May run twice for one close: first from onRead with frames still queued, then from onWrite when
// the last of them has gone.
template <class Stream>
void WsSession<Stream>::closeGracefully() {
    if (!queue_.empty()) {
        closeAfterWrites_ = true;  // let the last replies out first
        return;
    }
    // Comes before async_close so that no new frame can be queued behind the close; the empty
    // lambda keeps the session alive until the handshake ends.
    finish("");
    ws_.async_close(websocket::close_code::normal, [self = self()](beast::error_code) {});
}

template <class Stream>
void WsSession<Stream>::finish(const std::string& reason) {
    if (finished_) return;
    finished_ = true;
    pingTimer_.cancel();
    server_.remove(eio_.sid());
    if (!reason.empty()) log("closed (" + reason + ")");
    if (eio_.isConnected() && !server_.stopping() && server_.hooks().onDisconnect)
        server_.hooks().onDisconnect(eio_.sid());
}

// ---- HttpSession ----

template <class Stream>
void HttpSession<Stream>::run() {
    // The accept handler runs on the acceptor's executor. Dispatching to the stream's own executor
    // puts the first step under the connection's mutex, like the handlers that follow.
    net::dispatch(stream_.get_executor(), [self = self()] {
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            beast::get_lowest_layer(self->stream_).expires_after(kHttpTimeout);
            self->stream_.async_handshake(ssl::stream_base::server,
                                          beast::bind_front_handler(&HttpSession::onTlsHandshake, self));
        } else {
            self->doRead();
        }
    });
}

template <class Stream>
void HttpSession<Stream>::onTlsHandshake(beast::error_code ec) {
    if (ec) {
        // A client that does not trust the certificate ends here, as does plain HTTP on this port.
        const tcp::socket& socket = beast::get_lowest_layer(stream_).socket();
        server_.logFrom(addressOf(socket), "TLS handshake with " + peerOf(socket) + " failed: " + ec.message());
        return;
    }
    doRead();
}

template <class Stream>
void HttpSession<Stream>::doRead() {
    // Only the parser is replaced. buffer_ is kept, because it may already hold the start of the
    // client's next request.
    parser_.emplace();
    parser_->header_limit(kHttpRequestLimit);
    parser_->body_limit(kHttpRequestLimit);
    // The deadline keeps running while the response is written, until the next request sets a new
    // one.
    beast::get_lowest_layer(stream_).expires_after(kHttpTimeout);
    http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&HttpSession::onRead, self()));
}

template <class Stream>
void HttpSession<Stream>::onRead(beast::error_code ec, size_t) {
    if (ec == http::error::end_of_stream) return closeStream();
    if (ec) return;  // timeouts, resets and malformed requests simply end the connection
    request_ = parser_->release();
    const Target target = parseTarget(std::string_view(request_.target().data(), request_.target().size()));
    const bool socketIo = isSocketIoPath(target.path);
    auto query = [&](const char* key) {
        auto it = target.query.find(key);
        return it == target.query.end() ? std::string() : it->second;
    };
    if (socketIo) {
        // The shapes socket.io servers answer with, so a wrong client learns why.
        const auto refusal = [](const char* json) {
            HttpReply reply = HttpReply::text(400, json);
            reply.contentType = "application/json";
            return reply;
        };
        if (query("EIO") != "4") return respond(refusal(R"({"code":5,"message":"Unsupported protocol version"})"));
        if (query("transport") != "websocket" || !websocket::is_upgrade(request_))
            return respond(refusal(R"({"code":0,"message":"Transport unknown"})"));
        beast::get_lowest_layer(stream_).expires_never();
        std::make_shared<WsSession<Stream>>(std::move(stream_), mutex_, std::move(slot_), server_)
            ->run(std::move(request_));
        return;
    }
    if (request_.method() != http::verb::get && request_.method() != http::verb::head) {
        HttpReply reply = HttpReply::text(405, "Only GET and HEAD are served here.\n");
        reply.headers.emplace_back("Allow", "GET, HEAD");
        return respond(std::move(reply));
    }
    const auto header = [&](http::field field) { return std::string(request_[field]); };
    const HttpRequest request{target.path, target.rawQuery, header(http::field::host),
                              header(http::field::accept_encoding), header(http::field::if_none_match)};
    respond(server_.hooks().http ? server_.hooks().http(request) : HttpReply::text(404, "Not found.\n"));
}

template <class Stream>
void HttpSession<Stream>::respond(HttpReply reply) {
    response_ = std::make_shared<http::response<http::span_body<const char>>>(http::int_to_status(reply.status),
                                                                              request_.version());
    response_->set(http::field::server, "tonk-server");
    response_->set(http::field::content_type, reply.contentType);
    response_->set(http::field::cache_control, reply.cacheControl);
    for (const auto& [name, value] : reply.headers) response_->set(name, value);
    response_->keep_alive(request_.keep_alive());
    body_ = std::move(reply.body);
    const size_t length = body_ ? body_->size() : 0;
    if (request_.method() == http::verb::head) {
        // What a GET would carry, without the body itself.
        if (reply.status != 304) response_->content_length(length);
    } else {
        if (body_) response_->body() = {body_->data(), length};
        response_->prepare_payload();
    }
    http::async_write(stream_, *response_,
                      beast::bind_front_handler(&HttpSession::onWrite, self(), response_->keep_alive()));
}

template <class Stream>
void HttpSession<Stream>::onWrite(bool keepAlive, beast::error_code ec, size_t) {
    if (ec) return;
    if (!keepAlive) return closeStream();
    doRead();
}

template <class Stream>
void HttpSession<Stream>::closeStream() {
    if constexpr (std::is_same_v<Stream, TlsStream>) {
        // Bounds the wait for the peer's part of the TLS shutdown.
        beast::get_lowest_layer(stream_).expires_after(kHttpTimeout);
        stream_.async_shutdown([self = self()](beast::error_code) {});
    } else {
        beast::error_code ignored;
        // The client reads to the end of the response and then sees the end of the stream; the
        // socket itself closes when the session is destroyed.
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }
}

// ---- BeastServer ----

uint16_t BeastServer::start(const std::string& host, uint16_t port) {
    if (!options_.tlsCertFile.empty() || !options_.tlsKeyFile.empty())
        tls_.emplace(makeTlsContext(options_.tlsCertFile, options_.tlsKeyFile));
    beast::error_code ec;
    const net::ip::address address = net::ip::make_address(host, ec);
    if (ec) throw std::runtime_error("\"" + host + "\" is not an IP address");
    const tcp::endpoint endpoint(address, port);
    acceptor_.open(endpoint.protocol(), ec);
    if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
    if (ec) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message());
    const uint16_t bound = acceptor_.local_endpoint().port();
    const int total = options_.maxConnections > 0 ? options_.maxConnections : derivedConnectionLimit();
    counts_ = std::make_shared<ConnectionCounts>(total, options_.maxConnectionsPerAddress);
    log("accepting up to " + std::to_string(total) + " connections, " +
        std::to_string(options_.maxConnectionsPerAddress) + " from one address");
    doAccept();
    for (int i = 0; i < std::max(1, options_.threads); ++i) threads_.emplace_back([this] { ioc_.run(); });
    return bound;
}

void BeastServer::stop() {
    if (stopping_.exchange(true)) return;
    ioc_.stop();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    beast::error_code ignored;
    acceptor_.close(ignored);
    acceptPause_.cancel();
    // No thread runs the sessions now, so their sockets can be closed from here.
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [sid, weak] : sessions_)
        if (std::shared_ptr<Connection> session = weak.lock()) session->forceClose();
    sessions_.clear();
}

void BeastServer::emit(const std::string& sid, const std::string& event, const nlohmann::json& payload) {
    std::shared_ptr<Connection> session = find(sid);
    if (!session) return;  // the connection is gone; the game learns it from onDisconnect
    std::string frame;
    try {
        frame = transport::sio::eventFrame(event, payload);
    } catch (const nlohmann::json::exception& e) {
        log(sid + ": cannot encode \"" + event + "\": " + e.what());
        return;
    }
    session->sendFromOutside(std::move(frame));
}

void BeastServer::hangUp(const std::string& sid) {
    if (std::shared_ptr<Connection> session = find(sid)) session->closeFromOutside();
}

void BeastServer::requestDone(const std::string& sid) {
    if (std::shared_ptr<Connection> session = find(sid)) session->requestDone();
}

void BeastServer::doAccept() {
    // Each connection gets a new mutex, and the accepted socket is created on an executor tied to
    // it, so every stream later built on that socket inherits the locking.
    auto mutex = std::make_shared<ConnectionMutex>();
    acceptor_.async_accept(net::any_io_executor(transport::LockedExecutor(ioc_.get_executor(), mutex)),
                           beast::bind_front_handler(&BeastServer::onAccept, this, mutex));
}

void BeastServer::pauseAccept() {
    acceptPause_.expires_after(kAcceptPause);
    acceptPause_.async_wait([this](beast::error_code ec) {
        if (!ec && !stopping()) doAccept();
    });
}

void BeastServer::onAccept(std::shared_ptr<ConnectionMutex> mutex, beast::error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted || stopping()) return;
    if (ec) {
        // Out of descriptors, mostly (EMFILE, ENFILE).
        logFrom("accept", "cannot accept a connection: " + ec.message());
        return pauseAccept();
    }
    beast::error_code ignored;
    const tcp::endpoint peer = socket.remote_endpoint(ignored);
    if (ignored) return doAccept();  // gone before we looked
    std::string refusal;
    std::unique_ptr<Slot> slot = counts_->take(peer.address(), refusal);
    if (!slot) {
        socket.close(ignored);
        logFrom("accept", "refused " + peer.address().to_string() + ":" + std::to_string(peer.port()) + ": " + refusal);
        return counts_->full() ? pauseAccept() : doAccept();
    }
    // Game messages are small and come in bursts (a discard, then the next turn): without
    // this, each second message of a burst waits for the peer's delayed acknowledgement.
    socket.set_option(tcp::no_delay(true), ignored);
    if (tls_)
        std::make_shared<HttpSession<TlsStream>>(std::move(socket), std::move(mutex), std::move(slot), *this, *tls_)
            ->run();
    else std::make_shared<HttpSession<PlainStream>>(std::move(socket), std::move(mutex), std::move(slot), *this)->run();
    doAccept();
}

}  // namespace

std::unique_ptr<SocketIoServer> SocketIoServer::create(SocketIoOptions options, SocketIoHooks hooks) {
    return std::make_unique<BeastServer>(options, std::move(hooks));
}

}  // namespace server::sio
