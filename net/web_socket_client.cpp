// The socket.io client in the browser: Engine.IO 4 / Socket.IO 5 over the page's own WebSocket
// (emscripten/websocket.h), which also does TLS for wss:// with the browser's trust store. The
// browser calls back on the main thread; events still go through `post`, so a handler runs at the
// same point of the frame as on the desktop and may destroy the client without pulling the
// WebSocket callback it came from out from under itself.
#include <emscripten/eventloop.h>
#include <emscripten/websocket.h>

#include <map>

#include "engine/log.h"
#include "net/socket_client.h"
#include "protocol/client_frames.h"
#include "protocol/engine_io.h"
#include "protocol/socket_io.h"
#include "protocol/socket_url.h"

namespace transport {
namespace {

using nlohmann::json;

// Main-thread side of event delivery: the handlers, shared with the sessions' deliveries so a
// client destroyed with events still queued drops them.
struct Dispatch {
    std::map<std::string, SocketClient::Handler> handlers;
};

// One connect() to its end. Owned by the client; the browser's callbacks reach it through a
// registry of live sessions, so a callback for a session already gone finds nothing.
class Session final : private ClientFrameSink {
public:
    Session(PostToMain post, std::weak_ptr<Dispatch> dispatch, const SocketOptions& options)
        : post_(std::move(post)), dispatch_(std::move(dispatch)), options_(options) {
        live()[token()] = this;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() { shutdown(false); }

    void start(const std::string& url) {
        connectTimer_ =
            emscripten_set_timeout(&Session::onConnectTimeout, double(options_.connectTimeout.count()), token());
        EmscriptenWebSocketCreateAttributes attributes;
        emscripten_websocket_init_create_attributes(&attributes);
        attributes.url = url.c_str();
        attributes.protocols = nullptr;
        attributes.createOnMainThread = EM_TRUE;
        const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
        if (socket <= 0) return fail("the browser refused the WebSocket to " + url);
        socket_ = socket;
        emscripten_websocket_set_onmessage_callback(socket_, token(), &Session::onMessageFrame);
        emscripten_websocket_set_onerror_callback(socket_, token(), &Session::onSocketError);
        emscripten_websocket_set_onclose_callback(socket_, token(), &Session::onSocketClose);
    }

    bool ended() const { return ended_; }
    bool connected() const override { return connected_; }
    std::size_t maxPayload() const { return maxPayload_; }

    void send(std::string frame) override {
        if (socket_ > 0 && !down_) emscripten_websocket_send_utf8_text(socket_, frame.c_str());
    }

    void fail(std::string message) override {
        if (down_) return;
        connected_ = false;
        end("error", json{{"message", std::move(message)}});
        shutdown(false);
    }

    // The client's close: the end is reported at once, the namespace left and the socket closed.
    void close() {
        connected_ = false;
        end("close", json{{"reason", "closed by the client"}});
        shutdown(true);
    }

private:
    // The browser hands back a plain pointer; it is a key into the live sessions, never followed
    // until it is found there.
    void* token() { return this; }
    static std::map<void*, Session*>& live() {
        static std::map<void*, Session*> sessions;
        return sessions;
    }
    static Session* find(void* token) {
        auto it = live().find(token);
        return it == live().end() ? nullptr : it->second;
    }

    void report(std::string event, json payload) {
        post_([weak = dispatch_, event = std::move(event), payload = std::move(payload)] {
            auto dispatch = weak.lock();
            if (!dispatch) return;
            auto it = dispatch->handlers.find(event);
            if (it == dispatch->handlers.end() || !it->second) return;
            auto handler = it->second;  // the handler may replace itself or destroy the client
            handler(payload);
        });
    }
    void end(std::string event, json payload) {
        if (ended_) return;
        ended_ = true;
        report(std::move(event), std::move(payload));
    }

    void shutdown(bool graceful) {
        if (down_) return;
        down_ = true;
        connected_ = false;
        live().erase(token());
        if (connectTimer_) emscripten_clear_timeout(connectTimer_);
        if (silenceTimer_) emscripten_clear_timeout(silenceTimer_);
        connectTimer_ = silenceTimer_ = 0;
        if (socket_ <= 0) return;
        unsigned short state = 0;
        emscripten_websocket_get_ready_state(socket_, &state);
        if (graceful && state == 1) {
            emscripten_websocket_send_utf8_text(socket_, eio::encode(eio::PacketType::Message, "1").c_str());
        }
        emscripten_websocket_close(socket_, 1000, "");
        emscripten_websocket_delete(socket_);
        socket_ = 0;
    }

    void opened(const eio::OpenInfo& info) override {
        maxPayload_ = info.maxPayload;
        heartbeatMs_ = double(info.pingInterval + info.pingTimeout);
        watchSilence();
    }
    void joined(std::string sid) override {
        if (connectTimer_) emscripten_clear_timeout(connectTimer_);
        connectTimer_ = 0;
        connected_ = true;
        report("open", json{{"sid", std::move(sid)}});
    }
    void event(std::string name, json payload) override { report(std::move(name), std::move(payload)); }

    void finish(std::string reason) override {
        connected_ = false;
        end("close", json{{"reason", std::move(reason)}});
        shutdown(false);
    }

    void watchSilence() {
        if (heartbeatMs_ <= 0 || down_) return;
        if (silenceTimer_) emscripten_clear_timeout(silenceTimer_);
        silenceTimer_ = emscripten_set_timeout(&Session::onSilence, heartbeatMs_, token());
    }

    static void onConnectTimeout(void* token) {
        if (Session* s = find(token)) {
            s->connectTimer_ = 0;
            s->fail("connect timed out after " + std::to_string(s->options_.connectTimeout.count()) + " ms");
        }
    }
    static void onSilence(void* token) {
        if (Session* s = find(token)) {
            s->silenceTimer_ = 0;
            s->fail("no heartbeat from the server for " + std::to_string(long(s->heartbeatMs_)) + " ms");
        }
    }
    static EM_BOOL onMessageFrame(int, const EmscriptenWebSocketMessageEvent* event, void* token) {
        Session* s = find(token);
        if (!s) return EM_TRUE;
        if (!event->isText) {
            s->fail("the server sent a binary frame");
            return EM_TRUE;
        }
        // A text frame arrives with its terminating NUL counted in numBytes.
        std::size_t size = event->numBytes;
        if (size > 0 && event->data[size - 1] == '\0') --size;
        if (size > s->options_.maxIncomingMessage) {
            s->fail("the server sent a frame over " + std::to_string(s->options_.maxIncomingMessage) + " bytes");
            return EM_TRUE;
        }
        s->watchSilence();
        try {
            s->reader_.read(std::string_view(reinterpret_cast<const char*>(event->data), size), *s);
        } catch (const std::exception& e) {  // e.g. out of memory on a huge payload
            s->fail(std::string("cannot handle a frame: ") + e.what());
        }
        return EM_TRUE;
    }
    static EM_BOOL onSocketError(int, const EmscriptenWebSocketErrorEvent*, void* token) {
        // The browser tells a page nothing more about a failed WebSocket, by design.
        if (Session* s = find(token)) s->fail("connection lost (the browser's WebSocket failed)");
        return EM_TRUE;
    }
    static EM_BOOL onSocketClose(int, const EmscriptenWebSocketCloseEvent* event, void* token) {
        if (Session* s = find(token)) {
            std::string text = std::to_string(event->code);
            if (event->reason[0]) text += ' ';
            // The server's words go into JSON for the game: keep them printable ASCII.
            for (const char* c = event->reason; *c; ++c) text += *c >= ' ' && *c <= '~' ? *c : '?';
            s->finish("the server closed the WebSocket (" + text + ")");
        }
        return EM_TRUE;
    }

    const PostToMain post_;
    const std::weak_ptr<Dispatch> dispatch_;
    const SocketOptions options_;
    EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
    long connectTimer_ = 0;
    long silenceTimer_ = 0;
    double heartbeatMs_ = 0;
    std::size_t maxPayload_ = 0;
    ClientFrameReader reader_;
    bool connected_ = false;
    bool ended_ = false;
    bool down_ = false;
};

class WebSocketClient final : public SocketClient {
public:
    WebSocketClient(PostToMain post, SocketOptions options) : post_(std::move(post)), options_(std::move(options)) {}

    void setAddress(const std::string& url) override { url_ = url; }

    void on(const std::string& event, Handler handler) override { dispatch_->handlers[event] = std::move(handler); }

    void connect() override {
        if (session_ && !session_->ended()) return;
        session_ = std::make_unique<Session>(post_, dispatch_, options_);
        auto url = parseSocketUrl(url_);
        if (!url) return session_->fail(url.error());
        session_->start(url_);
    }

    bool emit(const std::string& event, const json& payload) override {
        if (!session_ || !session_->connected()) return false;
        std::string frame = sio::eventFrame(event, payload);
        const std::size_t limit = session_->maxPayload();
        if (limit > 0 && frame.size() > limit) {
            // The server would cut us off for it anyway; end the session here, cleanly and at once.
            session_->fail("\"" + event + "\" packet of " + std::to_string(frame.size()) +
                           " bytes is over the server's maxPayload of " + std::to_string(limit) + " bytes");
            return false;
        }
        session_->send(frame);
        return true;
    }

    bool isConnected() const override { return session_ && session_->connected(); }

    void close() override {
        if (!session_) return;
        session_->close();
        session_.reset();
    }

private:
    const PostToMain post_;
    const SocketOptions options_;
    std::string url_;
    std::shared_ptr<Dispatch> dispatch_ = std::make_shared<Dispatch>();
    std::unique_ptr<Session> session_;
};

}  // namespace

std::unique_ptr<SocketClient> makeSocketClient(PostToMain post, SocketOptions options) {
    return std::make_unique<WebSocketClient>(std::move(post), std::move(options));
}

}  // namespace transport
