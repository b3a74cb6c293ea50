// The real socket.io client: Engine.IO 4 / Socket.IO 5 over a Boost.Beast WebSocket (plain or TLS),
// all network work on one worker thread with its own io_context. A message the game emits is
// written from the game's thread under the connection's mutex (LockedExecutor), so it leaves at
// once; reading and everything else stays on the worker. This is the only file that includes
// Beast, so the heavy headers compile once.
#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <deque>
#include <map>
#include <optional>
#include <thread>
#include <type_traits>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "engine/log.h"
#include "net/socket_client.h"
#include "protocol/client_frames.h"
#include "protocol/engine_io.h"
#include "protocol/locked_executor.h"
#include "protocol/socket_io.h"
#include "protocol/socket_url.h"

namespace transport {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = boost::asio::ssl;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using nlohmann::json;

// How long a clean close may wait for the server's close frame before the socket is just dropped.
constexpr std::chrono::seconds kCloseGrace{3};

// What a session hands to the main thread: an event name, its payload, and whether it ends the
// session ("error" / "close"). Called on the worker thread.
using Deliver = std::function<void(std::string event, json payload, bool terminal)>;

// The parts of a session the client reaches from the main thread; the rest runs on the worker.
class Session {
public:
    Session(asio::any_io_executor executor, std::shared_ptr<ConnectionMutex> mutex, Deliver deliver)
        : executor_(std::move(executor)), mutex_(std::move(mutex)), deliver_(std::move(deliver)) {}
    virtual ~Session() = default;

    // With mutex() held: on the worker (every handler of the session's executor holds it) or on
    // the main thread.
    virtual void start() = 0;
    virtual void send(std::string frame) = 0;
    virtual void shutdown(bool graceful) = 0;

    // Runs `step` on the worker with the mutex held.
    template <typename Step>
    void later(Step step) {
        asio::post(executor_, std::move(step));
    }

    // Main thread: the write starts right here unless the worker is busy with this session.
    void sendSoon(std::string frame) {
        writer_.write(executor_, *mutex_, keepAlive(),
                      [this, frame = std::move(frame)]() mutable { send(std::move(frame)); });
    }

    // Any thread. The first caller wins the right to report the session's end.
    bool claimEnd() { return !ended_.exchange(true); }
    bool ended() const { return ended_; }
    bool connected() const { return connected_; }
    std::size_t maxPayload() const { return maxPayload_; }
    void markDisconnected() { connected_ = false; }
    void report(std::string event, json payload, bool terminal) {
        deliver_(std::move(event), std::move(payload), terminal);
    }

protected:
    virtual std::shared_ptr<Session> keepAlive() = 0;

    asio::any_io_executor executor_;
    std::shared_ptr<ConnectionMutex> mutex_;
    Deliver deliver_;
    OutsideWriter writer_;
    std::atomic<bool> ended_{false};
    std::atomic<bool> connected_{false};
    std::atomic<std::size_t> maxPayload_{0};
};

template <bool Tls>
class WsSession final : public Session, private ClientFrameSink, public std::enable_shared_from_this<WsSession<Tls>> {
    using Stream = std::conditional_t<Tls, websocket::stream<beast::ssl_stream<beast::tcp_stream>>,
                                      websocket::stream<beast::tcp_stream>>;

public:
    // `tlsContext`: only for wss:// sessions (nullptr otherwise).
    WsSession(asio::any_io_executor executor, std::shared_ptr<ConnectionMutex> mutex, ssl::context* tlsContext,
              SocketUrl url, const SocketOptions& options, Deliver deliver)
        : Session(executor, std::move(mutex), std::move(deliver)),
          resolver_(executor),
          ws_(makeStream(executor, tlsContext)),
          connectTimer_(executor),
          silenceTimer_(executor),
          url_(std::move(url)),
          options_(options) {}

    void start() override {
        connectTimer_.expires_after(options_.connectTimeout);
        connectTimer_.async_wait([self = self()](beast::error_code ec) {
            if (ec || self->down_) return;
            self->fail("connect timed out after " + std::to_string(self->options_.connectTimeout.count()) + " ms");
        });
        resolver_.async_resolve(url_.host, url_.port,
                                [self = self()](beast::error_code ec, tcp::resolver::results_type results) {
                                    self->onResolve(ec, std::move(results));
                                });
    }

    void send(std::string frame) override {
        if (down_) return;
        outbox_.push_back(std::move(frame));
        if (!writing_) writeNext();
    }

    void fail(std::string message) override {
        if (down_) return;
        connected_ = false;  // before the report: its handler may ask at once
        if (claimEnd()) report("error", json{{"message", std::move(message)}}, true);
        shutdown(false);
    }

    // The end was already reported (or is being); from here on only the socket is wound down.
    void shutdown(bool graceful) override {
        if (down_) return;
        down_ = true;
        connected_ = false;
        connectTimer_.cancel();
        silenceTimer_.cancel();
        resolver_.cancel();
        if (graceful && wsOpen_) {
            outbox_.push_back(eio::encode(eio::PacketType::Message, "1"));  // leave the namespace
            closeAfterWrites_ = true;
            if (!writing_) writeNext();
        } else {
            dropSocket();
        }
    }

private:
    std::shared_ptr<WsSession> self() { return this->shared_from_this(); }
    std::shared_ptr<Session> keepAlive() override { return self(); }

    static Stream makeStream(const asio::any_io_executor& executor, ssl::context* tlsContext) {
        if constexpr (Tls) return Stream(executor, *tlsContext);
        else return Stream(executor);
    }

    void finish(std::string reason) override {
        if (down_) return;
        connected_ = false;  // before the report: its handler may ask at once
        if (claimEnd()) report("close", json{{"reason", std::move(reason)}}, true);
        shutdown(true);
    }

    void dropSocket() {
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

    void onResolve(beast::error_code ec, tcp::resolver::results_type results) {
        if (down_) return;
        if (ec) return fail("cannot resolve " + url_.host + ": " + ec.message());
        beast::get_lowest_layer(ws_).async_connect(
            results, [self = self()](beast::error_code ec, const tcp::endpoint&) { self->onConnect(ec); });
    }

    void onConnect(beast::error_code ec) {
        if (down_) return;
        if (ec) return fail("cannot connect to " + url_.hostHeader() + ": " + ec.message());
        // A request and the pong that may follow it must not wait for each other's acknowledgement.
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
        if constexpr (Tls) {
            SSL* ssl = ws_.next_layer().native_handle();
            beast::error_code addrError;
            asio::ip::make_address(url_.host, addrError);
            const bool isAddress = !addrError;
            // Server name indication is for names only; the certificate must match the name or
            // address we dialled, checked by OpenSSL during the handshake.
            if (!isAddress && SSL_set_tlsext_host_name(ssl, url_.host.c_str()) != 1)
                return fail("TLS: cannot set the server name");
            X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
            X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
            const int set = isAddress ? X509_VERIFY_PARAM_set1_ip_asc(param, url_.host.c_str())
                                      : SSL_set1_host(ssl, url_.host.c_str());
            if (set != 1) return fail("TLS: cannot set the expected host name");
            ws_.next_layer().set_verify_mode(ssl::verify_peer);
            ws_.next_layer().async_handshake(ssl::stream_base::client,
                                             [self = self()](beast::error_code ec) { self->onTlsHandshake(ec); });
        } else {
            onTlsHandshake({});
        }
    }

    void onTlsHandshake(beast::error_code ec) {
        if (down_) return;
        if (ec) return failTls(ec);
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = options_.connectTimeout;
        timeouts.idle_timeout = websocket::stream_base::none();  // the Engine.IO heartbeat watches silence
        timeouts.keep_alive_pings = false;
        ws_.set_option(timeouts);
        ws_.read_message_max(options_.maxIncomingMessage);
        ws_.async_handshake(url_.hostHeader(), url_.target,
                            [self = self()](beast::error_code ec) { self->onWsHandshake(ec); });
    }

    // A refused certificate is a set-up fault (a missing authority file, a wrong host name) that
    // the game's own reconnection cannot mend, so its reason goes to the log even without debug
    // logging, as the configuration fetch's does.
    void failTls(beast::error_code ec) {
        std::string message = "TLS handshake with " + url_.hostHeader() + " failed: ";
        if constexpr (Tls) {
            const long verdict = SSL_get_verify_result(ws_.next_layer().native_handle());
            if (verdict != X509_V_OK) {
                message += std::string("certificate verify failed (SSL certificate problem: ") +
                           X509_verify_cert_error_string(verdict) + ")";
                engine::Log::warning("socket: ", message);
                return fail(std::move(message));
            }
        }
        fail(message + ec.message());
    }

    void onWsHandshake(beast::error_code ec) {
        if (down_) return;
        if (ec) return fail("WebSocket handshake with " + url_.hostHeader() + " failed: " + ec.message());
        wsOpen_ = true;
        ws_.text(true);
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = kCloseGrace;  // now only bounds the closing handshake
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        ws_.set_option(timeouts);
        readNext();
    }

    void readNext() {
        ws_.async_read(readBuffer_, [self = self()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        if (down_) return;
        if (ec == websocket::error::closed) {
            const auto& reason = ws_.reason();
            std::string text = std::to_string(reason.code);
            // The server's words go into JSON for the game: keep them printable ASCII.
            if (!reason.reason.empty()) text += ' ';
            for (char c : reason.reason) text += c >= ' ' && c <= '~' ? c : '?';
            return finish("the server closed the WebSocket (" + text + ")");
        }
        if (ec == websocket::error::message_too_big)
            return fail("the server sent a frame over " + std::to_string(options_.maxIncomingMessage) + " bytes");
        if (ec) return fail("connection lost: " + ec.message());
        if (!ws_.got_text()) return fail("the server sent a binary frame");
        std::string frame = beast::buffers_to_string(readBuffer_.data());
        readBuffer_.consume(readBuffer_.size());
        if (heartbeat_.count() > 0) watchSilence();
        try {
            onFrame(frame);
        } catch (const std::exception& e) {  // e.g. out of memory on a huge payload
            return fail(std::string("cannot handle a frame: ") + e.what());
        }
        if (!down_) readNext();
    }

    void onFrame(std::string_view frame) { reader_.read(frame, *this); }

    void opened(const eio::OpenInfo& info) override {
        maxPayload_ = info.maxPayload;
        heartbeat_ = std::chrono::milliseconds(info.pingInterval + info.pingTimeout);
        if (heartbeat_.count() > 0) watchSilence();
    }
    void joined(std::string sid) override {
        connectTimer_.cancel();
        connected_ = true;
        report("open", json{{"sid", std::move(sid)}}, false);
    }
    void event(std::string name, json payload) override { report(std::move(name), std::move(payload), false); }
    bool connected() const override { return Session::connected(); }

    void watchSilence() {
        silenceTimer_.expires_after(heartbeat_);
        silenceTimer_.async_wait([self = self()](beast::error_code ec) {
            if (ec || self->down_) return;
            self->fail("no heartbeat from the server for " + std::to_string(self->heartbeat_.count()) + " ms");
        });
    }

    void writeNext() {
        if (outbox_.empty()) {
            if (closeAfterWrites_) closeWebSocket();
            return;
        }
        writing_ = true;
        ws_.async_write(asio::buffer(outbox_.front()), [self = self()](beast::error_code ec, std::size_t) {
            self->writing_ = false;
            self->outbox_.pop_front();
            if (ec) {
                if (self->closeAfterWrites_) return self->dropSocket();
                return self->fail("cannot send: " + ec.message());
            }
            self->writeNext();
        });
    }

    void closeWebSocket() {
        closeAfterWrites_ = false;
        ws_.async_close(websocket::close_code::normal, [self = self()](beast::error_code) { self->dropSocket(); });
    }

    tcp::resolver resolver_;
    Stream ws_;
    asio::steady_timer connectTimer_;
    asio::steady_timer silenceTimer_;
    beast::flat_buffer readBuffer_;
    std::deque<std::string> outbox_;
    SocketUrl url_;
    SocketOptions options_;
    std::chrono::milliseconds heartbeat_{0};
    bool down_ = false;
    bool wsOpen_ = false;
    ClientFrameReader reader_;
    bool writing_ = false;
    bool closeAfterWrites_ = false;
};

// Main-thread side of event delivery: the handlers, and for each session whether its end has been
// delivered (nothing of a session is delivered after its "error" or "close").
struct Dispatch {
    std::map<std::string, SocketClient::Handler> handlers;

    void deliver(const std::string& event, const json& payload) {
        auto it = handlers.find(event);
        if (it == handlers.end() || !it->second) return;
        auto handler = it->second;  // the handler may replace itself or destroy the client
        handler(payload);
    }
};

struct SessionMark {
    bool endDelivered = false;
};

class BeastSocketClient final : public SocketClient {
public:
    BeastSocketClient(PostToMain post, SocketOptions options)
        : post_(std::move(post)), options_(std::move(options)), work_(asio::make_work_guard(ioc_)) {
        worker_ = std::thread([this] {
            // A handler that throws loses only its own step; the thread serves on until stopped.
            for (;;) {
                try {
                    ioc_.run();
                    return;
                } catch (const std::exception&) {}
            }
        });
    }

    ~BeastSocketClient() override {
        dispatch_.reset();  // nothing reaches the handlers any more
        auto session = std::move(session_);
        if (session) session->later([session] { session->shutdown(false); });
        asio::post(ioc_, [this] { ioc_.stop(); });
        worker_.join();
    }

    void setAddress(const std::string& url) override { url_ = url; }

    void on(const std::string& event, Handler handler) override { dispatch_->handlers[event] = std::move(handler); }

    void connect() override {
        if (session_ && !session_->ended()) return;
        auto mark = std::make_shared<SessionMark>();
        Deliver deliver = [post = post_, weak = std::weak_ptr<Dispatch>(dispatch_), mark](std::string event,
                                                                                          json payload, bool terminal) {
            post([weak, mark, event = std::move(event), payload = std::move(payload), terminal] {
                auto dispatch = weak.lock();
                if (!dispatch || mark->endDelivered) return;
                if (terminal) mark->endDelivered = true;
                dispatch->deliver(event, payload);
            });
        };
        auto url = parseSocketUrl(url_);
        if (!url) {
            session_.reset();
            deliver("error", json{{"message", url.error()}}, true);
            return;
        }
        if (url->tls && !tls_) makeTlsContext();
        if (url->tls && !tlsError_.empty()) {
            session_.reset();
            deliver("error", json{{"message", tlsError_}}, true);
            return;
        }
        auto mutex = std::make_shared<ConnectionMutex>();
        asio::any_io_executor executor = LockedExecutor(ioc_.get_executor(), mutex);
        std::shared_ptr<Session> session;
        if (url->tls)
            session = std::make_shared<WsSession<true>>(executor, mutex, &*tls_, url.value(), options_, deliver);
        else session = std::make_shared<WsSession<false>>(executor, mutex, nullptr, url.value(), options_, deliver);
        session_ = session;
        session->later([session] { session->start(); });
    }

    bool emit(const std::string& event, const json& payload) override {
        if (!session_ || !session_->connected()) return false;
        std::string frame = sio::eventFrame(event, payload);
        const std::size_t limit = session_->maxPayload();
        if (limit > 0 && frame.size() > limit) {
            // The server would cut us off for it anyway; end the session here, cleanly and at once.
            auto session = session_;
            session->markDisconnected();
            if (session->claimEnd())
                session->report("error",
                                json{{"message", "\"" + event + "\" packet of " + std::to_string(frame.size()) +
                                                     " bytes is over the server's maxPayload of " +
                                                     std::to_string(limit) + " bytes"}},
                                true);
            session->later([session] { session->shutdown(false); });
            return false;
        }
        session_->sendSoon(std::move(frame));
        return true;
    }

    bool isConnected() const override { return session_ && session_->connected(); }

    void close() override {
        auto session = std::move(session_);
        if (!session) return;
        session->markDisconnected();
        if (session->claimEnd()) session->report("close", json{{"reason", "closed by the client"}}, true);
        session->later([session] { session->shutdown(true); });
    }

private:
    // Made for the first wss:// session: reading the system store takes milliseconds and about a
    // megabyte, which a client of ws:// addresses never needs.
    void makeTlsContext() {
        ssl::context& tls = tls_.emplace(ssl::context::tls_client);
        beast::error_code ec;
        tls.set_default_verify_paths(ec);
        if (ec) tlsError_ = "TLS: cannot load the system certificate store: " + ec.message();
        if (!options_.caFile.empty()) {
            tls.load_verify_file(options_.caFile, ec);
            if (ec) tlsError_ = "TLS: cannot load the authority file " + options_.caFile + ": " + ec.message();
        }
        tls.set_verify_mode(ssl::verify_peer);
    }

    const PostToMain post_;
    SocketOptions options_;
    std::string url_;
    std::string tlsError_;
    std::shared_ptr<Dispatch> dispatch_ = std::make_shared<Dispatch>();
    std::shared_ptr<Session> session_;
    std::optional<ssl::context> tls_;  // outlives the sessions that use it (declared before ioc_)
    asio::io_context ioc_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::thread worker_;
};

}  // namespace

std::unique_ptr<SocketClient> makeSocketClient(PostToMain post, SocketOptions options) {
    return std::make_unique<BeastSocketClient>(std::move(post), std::move(options));
}

}  // namespace transport
