/*
 * Turns each incoming text frame into a FrameOutcome and keeps two flags from one frame to the
 * next: whether the main namespace is joined and whether a ping is still unanswered. Decoding has
 * two layers: onFrame handles the Engine.IO packet and passes the content of a message packet to
 * onMessage, which handles the Socket.IO packet inside. Nothing is sent from here; frames are
 * returned as strings for the caller to write. Each path that clears connected_ first reports its
 * old value as disconnected, so the caller hears of one leave per join.
 */
#include "server/sio/engine_io_session.h"

#include "protocol/engine_io.h"
#include "server/random_ids.h"

namespace server::sio {

namespace eio = transport::eio;
namespace tsio = transport::sio;

namespace {

// A Socket.IO packet inside an Engine.IO message packet.
std::string messageFrame(const tsio::Packet& packet) {
    std::string frame = eio::encode(eio::PacketType::Message);
    frame += tsio::encode(packet);
    return frame;
}

}  // namespace

EngineIoSession::EngineIoSession(std::string sid, long pingInterval, long pingTimeout, size_t maxPayload)
    : sid_(std::move(sid)), pingInterval_(pingInterval), pingTimeout_(pingTimeout), maxPayload_(maxPayload) {}

std::string EngineIoSession::openFrame() const {
    eio::OpenInfo info;
    info.sid = sid_;
    info.pingInterval = pingInterval_;
    info.pingTimeout = pingTimeout_;
    info.maxPayload = maxPayload_;
    return eio::encode(eio::PacketType::Open, eio::encodeOpen(info));
}

// The flag goes up when the frame is built, not when it is sent. Read pongOverdue() before calling
// this again, since a new ping sets the same flag and hides whether the last one was answered.
std::string EngineIoSession::ping() {
    awaitingPong_ = true;
    return eio::encode(eio::PacketType::Ping);
}

FrameOutcome EngineIoSession::onFrame(std::string_view frame) {
    FrameOutcome out;
    transport::Result<eio::Packet> packet = eio::decode(frame);
    if (!packet) {
        // Only problem is set: close stays false, so an unreadable frame does not by itself end
        // the connection.
        out.problem = packet.error();
        return out;
    }
    switch (packet->type) {
        case eio::PacketType::Pong:
            // Read before it is cleared, so a pong without an outstanding ping, or a second one
            // after the same ping, reports false.
            out.pong = awaitingPong_;
            awaitingPong_ = false;
            break;
        case eio::PacketType::Close:
            out.close = true;
            out.disconnected = connected_;
            connected_ = false;
            break;
        case eio::PacketType::Message: return onMessage(packet->data);
        case eio::PacketType::Ping:
            // Only a server pings in this protocol revision; answering costs nothing.
            out.replies.push_back(eio::encode(eio::PacketType::Pong, packet->data));
            break;
        default: out.problem = "unexpected Engine.IO packet on a WebSocket connection"; break;
    }
    return out;
}

FrameOutcome EngineIoSession::onMessage(std::string_view text) {
    FrameOutcome out;
    transport::Result<tsio::Packet> packet = tsio::decode(text);
    if (!packet && packet.hostile()) {
        // A garbled frame may be a client's mistake; this one was built to crash its reader.
        out.problem = packet.error() + "; connection closed";
        out.close = true;
        out.disconnected = connected_;
        connected_ = false;
        return out;
    }
    if (!packet) {
        out.problem = packet.error();
        return out;
    }
    const bool mainNamespace = packet->nsp == "/" || packet->nsp.empty();
    switch (packet->type) {
        case tsio::PacketType::Connect: {
            if (!mainNamespace) {
                // The refusal carries the namespace that was asked for. The connection stays open
                // and connected_ is untouched, so a main namespace already joined stays joined.
                tsio::Packet refusal{tsio::PacketType::ConnectError, packet->nsp, std::nullopt,
                                     nlohmann::json{{"message", "Invalid namespace"}}};
                out.replies.push_back(messageFrame(refusal));
                break;
            }
            // This sid is a fresh random one for the namespace, not the sid_ that openFrame()
            // announces.
            tsio::Packet accepted{tsio::PacketType::Connect, "/", std::nullopt, nlohmann::json{{"sid", randomHex(20)}}};
            out.replies.push_back(messageFrame(accepted));
            // A repeated Connect is accepted again but reports connected = false, so the caller
            // sees the join once.
            out.connected = !connected_;
            connected_ = true;
            break;
        }
        case tsio::PacketType::Disconnect:
            // A Disconnect for another namespace, or before any join, gives an empty outcome: no
            // reply, no problem and no close.
            if (mainNamespace && connected_) {
                connected_ = false;
                out.disconnected = true;
                out.close = true;
            }
            break;
        case tsio::PacketType::Event: {
            if (!mainNamespace || !connected_) {
                out.problem = "event outside a connected namespace";
                break;
            }
            transport::Result<tsio::Event> event = tsio::toEvent(packet.value());
            if (event) out.event = std::move(event.value());
            break;
        }
        default: out.problem = "unexpected Socket.IO packet from a client"; break;
    }
    return out;
}

}  // namespace server::sio
