/*
 * Carries the server connection from start-up to recovery. A start routine waits for the internet,
 * then takes either a fixed address or one built from the downloaded configuration; both ways lead
 * through connectTo to Init, which registers the socket handlers and schedules the first connect.
 * Requests are sealed on the way out and replies opened on the way in with a codec built from the
 * current settings. A drop only changes the reconnection phase; the frame update notices that and
 * starts the routine that connects and logs in again. GS and the Dispatcher must exist before
 * onAwake runs.
 */
#include "net/socket_handler.h"

#include <algorithm>
#include <memory>

#include "engine/log.h"
#include "net/dispatcher.h"
#include "net/log_redaction.h"
#include "net/login_reply.h"
#include "net/socket_address.h"
#include "platform/services.h"
#include "protocol/event_codes.h"
#include "protocol/json_input.h"
#include "protocol/wire_names.h"
#include "state/gs.h"

namespace {

const char* const kUnreachable = "Cannot reach the game server. Retrying...";
const char* const kUnreadable = "The game server's configuration could not be read.";
const char* const kUpdate = "A new version of the game is needed. Please update it from the store.";

// Shared by a waiting routine and its HTTP callback through a shared_ptr, so a completion that
// comes after the routine is gone still writes to live memory. The callback sets `done` last, and
// the routine polls it once per frame.
struct PendingGet {
    bool done = false;
    transport::HttpResponse response;
};

// An empty message tells the screen hook that the trouble is over; without a hook it shows
// nothing, as an empty toast would be pointless.
void tellUnreachable(const ScreenHooks& screens, const std::string& message) {
    if (screens.serverUnreachable) {
        screens.serverUnreachable(message);
    } else if (!message.empty()) {
        GS::ShowToastMsg(message, 1);
    }
}

}  // namespace

SocketHandler::SocketHandler(std::unique_ptr<transport::SocketClient> client) : socket(std::move(client)) {}

SocketHandler::~SocketHandler() {
    // Another handler may have registered itself since, and its pointer must not be cleared.
    if (Inst == this) Inst = nullptr;
}

void SocketHandler::onAwake() {
    Inst = this;
    if (GS* gs = GS::Inst) {
        // These hooks capture `this`, which is why onDestroy has to reset them. The login reply
        // case is tied to this node as its owner instead.
        gs->wiring.sendData = [this](const nlohmann::json& envelope) { SendData(envelope); };
        gs->wiring.socketConnected = [this] { return isSocketConnected(); };
        gs->wiring.linkLost = [this] { return reconnection.linkLost(); };
        gs->wiring.reconnecting = [this] { return reconnection.inProgress(); };
        if (Dispatcher::Inst) net::addLoginReplyCase(*Dispatcher::Inst, *gs, reconnection, *this);
        else engine::Log::error("SocketHandler: the dispatcher must be created first");
    } else {
        engine::Log::error("SocketHandler: GS must be created first");
    }
}

void SocketHandler::onStart() { startRoutine(Start()); }

void SocketHandler::onQuit() { Close(); }

void SocketHandler::onDestroy() {
    if (GS* gs = GS::Inst) {
        gs->wiring.sendData = nullptr;
        gs->wiring.socketConnected = nullptr;
        gs->wiring.linkLost = nullptr;
        gs->wiring.reconnecting = nullptr;
    }
    if (socket) {
        // Nothing may call back into a handler that is going away.
        for (const char* event :
             {"open", "error", "close", transport::wire::kReplyEvent, transport::wire::kHeartbeatEvent})
            socket->on(event, nullptr);
        socket->close();
    }
    if (Inst == this) Inst = nullptr;
}

bool SocketHandler::isSocketConnected() const { return socket && socket->isConnected(); }

void SocketHandler::SendData(const nlohmann::json& obj) {
    if (!socket) return;
    // Logged before sealing, while the envelope is still readable, and through the redaction so
    // purchase secrets stay out.
    if (isDebugLog) engine::Log::info("<color=blue>[SocketIO] SEND : </color>", net::redactedForLog(obj).dump(2));
    // A request that cannot be sealed is dropped rather than sent in the clear; the log names only
    // its event code.
    auto sealed = envelopeCodec().seal(obj);
    if (!sealed) {
        engine::Log::error("SocketHandler: request \"", STRING_ParseAndGetValue(obj, transport::wire::kEventCode, ""),
                           "\" not sent, it could not be encrypted: ", sealed.error());
        return;
    }
    const bool sent = socket->emit(transport::wire::kRequestEvent, sealed.value());
    // The code is read from `obj`, since the sealed form may be cipher text. A login that emit
    // refused does not count as sent, and reloginSent() itself ignores one made outside a
    // reconnection.
    if (sent && STRING_ParseAndGetValue(obj, transport::wire::kEventCode, "") == transport::en::GL)
        reconnection.reloginSent();
}

transport::EnvelopeCodec SocketHandler::envelopeCodec() const {
    const GS* gs = GS::Inst;
    return {isEncrypt, gs ? gs->deployment.EncKeyString : std::string(),
            gs ? gs->deployment.EncIvString : std::string()};
}

void SocketHandler::Connect() {
    if (socket && !isSocketConnected()) socket->connect();
}

void SocketHandler::Close() {
    // Acts only on an established session; an attempt still connecting is left running, whereas
    // onDestroy closes the client in either state.
    if (isSocketConnected()) socket->close();
}

void SocketHandler::ReLogin() {
    engine::Log::info("==============>ReLogin");
    GS* gs = GS::Inst;
    if (!gs) return;
    // Off the login screen the stored request is repeated. On it, the phase goes back to Online,
    // so the reloginSent() that ReInitSocket calls next has no effect.
    if (gs->player.currentState != UIState::Login) {
        if (loginUser) loginUser();
        return;
    }
    // The login screen is showing: the player logs in by hand.
    reconnection.leftToThePlayer();
}

// ---- socket events

void SocketHandler::TestOpen(const nlohmann::json&) {
    if (isDebugLog) engine::Log::info("SocketHandler: socket open");
}

void SocketHandler::TestError(const nlohmann::json& e) {
    if (isDebugLog) engine::Log::info("SocketHandler: socket error ", e.dump());
    onDrop("error");
}

void SocketHandler::TestClose(const nlohmann::json& e) {
    if (isDebugLog) engine::Log::info("SocketHandler: socket close ", e.dump());
    onDrop("close");
}

void SocketHandler::onDrop(const char*) {
    // Noticed in every phase: a login reply may have ended the last reconnection while its routine
    // still ran on to its own re-login, and a drop then must still be followed by a reconnection.
    reconnection.dropped();
}

void SocketHandler::TestResponse(const nlohmann::json& e) {
    Dispatcher* dispatcher = Dispatcher::Inst;
    if (!dispatcher) return;
    // The cipher text is read like every other field the game reads (a quoted one is unquoted).
    const nlohmann::json arg =
        isEncrypt ? nlohmann::json{{transport::wire::kData, STRING_ParseAndGetValue(e, transport::wire::kData, "")}}
                  : e;
    using Fault = transport::EnvelopeCodec::Fault;
    // Read only after open() has failed.
    Fault fault;
    auto envelope = envelopeCodec().open(arg, &fault);
    if (!envelope) {
        // Tells in the log whether the text failed before or after decryption, which separates a
        // key or setting mismatch from a malformed reply.
        const bool decrypted = fault != Fault::NotEncrypted && fault != Fault::Undecryptable;
        engine::Log::error("SocketHandler: a ", decrypted ? "decrypted " : "", "reply ", envelope.error());
        return;
    }
    if (isDebugLog) engine::Log::info("<color=green>Received: </color>", net::redactedForLog(envelope.value()).dump());
    dispatcher->SocketHandler_OnSocketResponse(envelope.value());
}

// Only raises the flag; CheckPingPong clears it before each heartbeat and reads it three seconds
// later.
void SocketHandler::TestPong(const nlohmann::json&) { isPongReceived = true; }

// ---- start-up

engine::Routine SocketHandler::Start() {
    for (;;) {
        GS* gs = GS::Inst;
        if (!gs) co_return;
        // Either check is enough to begin, polled twice a second, while ReInitSocket asks for
        // both.
        if (gs->internetAvail() || gs->INTERNETAvail()) break;
        co_await engine::WaitRealSeconds{0.5f};
    }
    if (isDirect) {
        DirectConect();
    } else {
        startRoutine(ChooseServer());
    }
}

void SocketHandler::DirectConect() {
    if (!GS::Inst) return;
    GS::Inst->connection._config = Config::withoutDocument();
    GS::Inst->OpenScreenUI("LoginUI");
    // ServerType must stay within 0-2, the size of both address arrays.
    connectTo(serverURL[static_cast<size_t>(_serverType)]);
}

void SocketHandler::connectTo(const std::string& address) {
    socket->setAddress(address);
    // Init waits one second and itself schedules Connect one second later, so the first connect
    // comes about two seconds after the address is set.
    invoke("Init", 1.0f, [this] { Init(); });
}

engine::Routine SocketHandler::ChooseServer() {
    const std::string url = chooseServer[static_cast<size_t>(_serverType)];
    if (isDebugLog) engine::Log::info("chooseServer :: ", url);
    if (!GS::Inst) co_return;
    auto pending = std::make_shared<PendingGet>();
    GS::Inst->wiring.httpGet(url, [pending](const transport::HttpResponse& response) {
        pending->response = response;
        pending->done = true;
    });
    while (!pending->done) co_await engine::NextFrame{};
    // A body that arrives is final, even if it later proves unreadable; only a failed fetch goes
    // on to the repeating routine.
    if (pending->response.ok()) {
        useConfigurationBody(pending->response.body);
        co_return;
    }
    const auto& r = pending->response;
    engine::Log::info("######### ", r.error.empty() ? "HTTP status " + std::to_string(r.status) : r.error);
    startRoutine(ChooseServer1());
}

float SocketHandler::retryPause(int attempt) {
    // 1 s before the second attempt, as before; then 2, 4, 8, 16 and at most 30 s between repeats.
    if (attempt <= 0) return 1.0f;
    // The shift stops at 5, so attempt 4 gives 16 s, attempt 5 gives 32 cut to 30 s, and a large
    // attempt number cannot overflow the int.
    return std::min(30.0f, static_cast<float>(1 << std::min(attempt, 5)));
}

engine::Routine SocketHandler::ChooseServer1() {
    const std::string url = chooseServer[static_cast<size_t>(_serverType)];
    for (int attempt = 0;; ++attempt) {
        // Pauses before the first fetch too, because ChooseServer has only just failed on the same
        // address.
        co_await engine::WaitRealSeconds{retryPause(attempt)};
        if (!GS::Inst) co_return;
        // Only a 200 answer stores a body; the routine looks for it once per frame.
        auto pending = std::make_shared<PendingGet>();
        GS::Inst->wiring.httpGet(url, [pending](const transport::HttpResponse& response) {
            if (response.status == 200) pending->response.body = response.body;
            pending->response.status = response.status;
            pending->response.error = response.error;
            pending->done = true;
        });
        while (!pending->done) co_await engine::NextFrame{};
        // Checked again after the wait, as GS may have gone while the routine was suspended.
        if (!GS::Inst) co_return;
        // A 200 answer with an empty body counts as not received and is tried again.
        if (!pending->response.body.empty()) {
            // Clears the notice that earlier failed attempts may have put up.
            tellUnreachable(GS::Inst->screens, "");
            useConfigurationBody(pending->response.body);
            co_return;
        }
        engine::Log::warning("SocketHandler: configuration not received (",
                             pending->response.error.empty() ? "HTTP status " + std::to_string(pending->response.status)
                                                             : pending->response.error,
                             "), trying again");
        tellUnreachable(GS::Inst->screens, kUnreachable);
    }
}

// Decrypts, then parses, then hands over to DataSplit. A failure at either step shows the
// unreadable notice and ends the start-up attempt without another fetch.
void SocketHandler::useConfigurationBody(const std::string& body) {
    if (!GS::Inst) return;
    GS& gs = *GS::Inst;
    // The document is always encrypted, whatever isEncrypt says for the socket.
    auto plain = gs.AESDecrypt(body);
    if (!plain) {
        engine::Log::error("SocketHandler: the configuration could not be decrypted: ", plain.error());
        tellUnreachable(gs.screens, kUnreadable);
        return;
    }
    auto data = transport::parseJsonInput(plain.value());
    if (!data) {
        engine::Log::error("SocketHandler: the decrypted configuration is ", data.error());
        tellUnreachable(gs.screens, kUnreadable);
        return;
    }
    DataSplit(data.value());
}

void SocketHandler::DataSplit(const nlohmann::json& data) {
    if (!GS::Inst) return;
    GS& gs = *GS::Inst;
    if (isDebugLog) engine::Log::info("connect data => ", data.dump());
    std::string error;
    auto config = Config::fromDocument(data, error);
    if (!config) {
        engine::Log::error("SocketHandler: configuration refused: ", error);
        tellUnreachable(gs.screens, kUnreadable);
        return;
    }
    // Stored before the address and version checks, so a refusal below leaves the new Config, and
    // a maintenance countdown already started, in place.
    gs.connection._config = *config;
    if (gs.connection._config.MMSFLAG) gs.StartMaintananceTimer();

    const std::string address = net::socketAddress(gs.connection._config);
    engine::Log::info("SocketHandler: socket address ", address.empty() ? "(none)" : address);
    if (address.empty()) {
        engine::Log::error("SocketHandler: the configuration names no usable host and port");
        tellUnreachable(gs.screens, kUnreadable);
        return;
    }

    const std::string version = platform::Services::current().device->appVersion();
    // A version that is too old returns before connectTo, so neither the login screen nor the
    // socket is opened from here.
    if (!net::versionAllowed(version, gs.connection._config.AV)) {
        engine::Log::info("SocketHandler: app version ", version, " is below the minimum ", gs.connection._config.AV);
        if (gs.screens.updateRequired) {
            gs.screens.updateRequired(gs.deployment.androidAppLink);
        } else {
            GS::ShowToastMsg(kUpdate, 1);
        }
        return;
    }
    gs.OpenScreenUI("LoginUI");
    connectTo(address);
}

void SocketHandler::Init() {
    // Runs its body once. A second pass would start another heartbeat routine sharing the same
    // pong flag and miss counter; a repeated connectTo therefore changes only the address.
    if (initDone_) return;
    initDone_ = true;
    // The handlers are in place before Connect is scheduled, so no event of the first session is
    // missed.
    socket->on("open", [this](const nlohmann::json& e) { TestOpen(e); });
    socket->on("error", [this](const nlohmann::json& e) { TestError(e); });
    socket->on("close", [this](const nlohmann::json& e) { TestClose(e); });
    socket->on(transport::wire::kReplyEvent, [this](const nlohmann::json& e) { TestResponse(e); });
    socket->on(transport::wire::kHeartbeatEvent, [this](const nlohmann::json& e) { TestPong(e); });
    startRoutine(CheckPingPong());
    invoke("Connect", 1.0f, [this] { Connect(); });
}

// ---- heartbeat and reconnection

engine::Routine SocketHandler::CheckPingPong() {
    co_await engine::WaitRealSeconds{3};
    for (;;) {
        if (isSocketConnected() && GS::Inst && GS::Inst->internetAvail()) {
            // Cleared before the emit, so that an answer arriving during the wait below is what
            // sets it.
            isPongReceived = false;
            socket->emit(transport::wire::kHeartbeatEvent, nlohmann::json::object());
            co_await engine::WaitRealSeconds{3};
            // Counting only: the socket's own ping watch is what notices a dead server.
            pingMissCounter = net::nextPingMissCount(pingMissCounter, isPongReceived);
        } else {
            // While down, the miss count is left as it is and the connection is looked at again
            // each second.
            co_await engine::WaitRealSeconds{1};
        }
    }
}

void SocketHandler::update() {
    if (!GS::Inst || !reconnection.needsReconnecting()) return;
    // Leaves the Dropped phase before the routine starts; otherwise the next frame would start a
    // second one. Without a GS the drop stays pending until a later frame.
    reconnection.reconnecting();
    startRoutine(ReInitSocket());
}

engine::Routine SocketHandler::ReInitSocket() {
    co_await engine::WaitRealSeconds{1};
    for (;;) {
        GS* gs = GS::Inst;
        // Once a login went out (this routine's, or the splash's stored one) or a reply ended the
        // reconnection, the work is done. A routine that outlives its reconnection runs beside the
        // next one's, and both stop when either has sent the login.
        if (!gs || !reconnection.routineStillNeeded()) co_return;
        if (gs->INTERNETAvail() && gs->internetAvail()) {
            if (isSocketConnected()) {
                ReLogin();
                // Its login, once sent, moved the reconnection on; without a login request wired
                // the routine ends all the same.
                reconnection.reloginSent();
                co_return;
            }
            // Repeating this every three seconds does not disturb a slow attempt, as connect()
            // ignores a call while connecting. A connect that takes 7 s is asked for at 0, 3 and 6
            // s and found connected at 9 s, when the login goes out.
            Connect();
            co_await engine::WaitRealSeconds{3};
        } else {
            co_await engine::WaitRealSeconds{0.5f};
        }
    }
}
