/*
 * Interprets the server's text frames and tells the sink what to do, holding no socket itself. A
 * frame is decoded first as Engine.IO; message packets then go to readMessage, which decodes the
 * Socket.IO packet inside. The reader only remembers whether the open packet has come, while the
 * sink knows whether the namespace is joined. The order is open, CONNECT sent, CONNECT answered,
 * then events.
 */
#include "protocol/client_frames.h"

#include "protocol/socket_io.h"

namespace transport {

void ClientFrameReader::read(std::string_view frame, ClientFrameSink& sink) {
    auto packet = eio::decode(frame);
    if (!packet) return sink.fail(packet.error());
    if (!opened_) {
        if (packet->type != eio::PacketType::Open) return sink.fail("expected the Engine.IO open packet first");
        auto info = eio::decodeOpen(packet->data);
        if (!info) return sink.fail(info.error());
        opened_ = true;
        sink.opened(info.value());
        // The sink has already learned the handshake details by the time the CONNECT goes out.
        return sink.send(sio::connectFrame());
    }
    switch (packet->type) {
        // The pong carries back whatever data the ping brought.
        case eio::PacketType::Ping: return sink.send(eio::encode(eio::PacketType::Pong, packet->data));
        case eio::PacketType::Close: return sink.finish("the server closed the Engine.IO session");
        case eio::PacketType::Message: return readMessage(packet->data, sink);
        case eio::PacketType::Open: return sink.fail("a second Engine.IO open packet");
        default: return;  // pong, noop, upgrade: nothing to do over a plain WebSocket
    }
}

void ClientFrameReader::readMessage(std::string_view text, ClientFrameSink& sink) {
    auto packet = sio::decode(text);
    if (!packet) return sink.fail(packet.error());
    if (packet->nsp != "/") return;  // we only ever join the main namespace
    switch (packet->type) {
        case sio::PacketType::Connect: {
            // A repeated CONNECT answer is ignored, so the sink is not told twice that it joined.
            if (sink.connected()) return;
            std::string sid;
            // A missing or non-string sid is no fault; the sink then gets an empty one.
            if (packet->data && packet->data->contains("sid") && (*packet->data)["sid"].is_string())
                sid = (*packet->data)["sid"].get<std::string>();
            return sink.joined(std::move(sid));
        }
        case sio::PacketType::ConnectError: {
            std::string message = "the server refused the connection";
            if (packet->data && packet->data->is_string()) message = packet->data->get<std::string>();
            else if (packet->data && packet->data->contains("message") && (*packet->data)["message"].is_string())
                message = (*packet->data)["message"].get<std::string>();
            return sink.fail(message);
        }
        case sio::PacketType::Disconnect: return sink.finish("the server disconnected the socket");
        case sio::PacketType::Event: {
            // Events that arrive before the join or after the end are dropped.
            if (!sink.connected()) return;
            auto event = sio::toEvent(packet.value());
            if (!event) return sink.fail(event.error());
            // Only the first argument is passed on; an event without arguments gives a null
            // payload.
            nlohmann::json payload = event->args.empty() ? nlohmann::json() : std::move(event->args[0]);
            return sink.event(std::move(event->name), std::move(payload));
        }
        default: return;  // acknowledgements: this client never asks for one
    }
}

}  // namespace transport
