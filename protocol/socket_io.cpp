/*
 * Turns Socket.IO packets into text and back, keeping no state between calls. decode reads from
 * left to right, cutting each part off the front once it is understood, and then checks the
 * payload against the packet type; toEvent splits a decoded EVENT into its name and arguments.
 * Outgoing, encode writes the bare packet, while connectFrame and eventFrame also put the
 * Engine.IO message digit in front. Bad input comes back as a failed Result whose text starts with
 * "socket.io: ".
 */
#include "protocol/socket_io.h"

#include <charconv>

#include "protocol/engine_io.h"
#include "protocol/json_input.h"

namespace transport::sio {
namespace {

// The root namespace has two spellings, and neither is written to the wire. Whatever fails this
// test is not empty, which is what lets the callers use front() on it.
bool mainNamespace(std::string_view nsp) { return nsp.empty() || nsp == "/"; }

Result<Packet> fail(std::string why, bool hostile = false) {
    return Result<Packet>::failure("socket.io: " + std::move(why), hostile);
}

// Compact JSON; text that is not valid UTF-8 goes out with U+FFFD instead of throwing.
std::string compact(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string encode(const Packet& packet) {
    std::string out;
    out += static_cast<char>('0' + static_cast<int>(packet.type));
    if (!mainNamespace(packet.nsp)) {
        if (packet.nsp.front() != '/') out += '/';
        out += packet.nsp;
        out += ',';
    }
    // The id stands directly against the JSON with no separator: an Event with ack id 7 and data
    // ["a"] becomes 27["a"], and in namespace /x it becomes 2/x,7["a"].
    if (packet.ackId) out += std::to_string(*packet.ackId);
    if (packet.data) out += compact(*packet.data);
    return out;
}

Result<Packet> decode(std::string_view text) {
    if (text.empty()) return fail("empty packet");
    const char t = text.front();
    // Checked before the cast, so that the enum only ever holds one of its named values.
    if (t < '0' || t > '6') return fail(std::string("unknown packet type '") + t + "'");
    Packet p;
    p.type = static_cast<PacketType>(t - '0');
    if (p.type == PacketType::BinaryEvent || p.type == PacketType::BinaryAck)
        return fail("binary packets are not supported");
    std::string_view rest = text.substr(1);

    if (!rest.empty() && rest.front() == '/') {
        const auto comma = rest.find(',');
        // A namespace runs to the comma; without one the whole rest is the namespace.
        const auto end = comma == std::string_view::npos ? rest.size() : comma;
        p.nsp = std::string(rest.substr(0, end));
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }

    // Leading digits can only be an ack id, because no payload shape accepted below (object, array
    // or string) starts with a digit.
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (digits > 0) {
        std::uint64_t id = 0;
        auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + digits, id);
        // An id above the 64-bit maximum, such as 18446744073709551616, is refused here instead of
        // wrapping round to another request's id.
        if (ec != std::errc() || ptr != rest.data() + digits) return fail("ack id out of range");
        p.ackId = id;
        rest = rest.substr(digits);
    }

    if (!rest.empty()) {
        auto j = parseJsonInput(rest);
        if (!j) return fail("payload is " + j.error(), j.hostile());
        p.data = std::move(j).value();
    }

    switch (p.type) {
        case PacketType::Connect:
            if (p.data && !p.data->is_object()) return fail("CONNECT payload is not an object");
            break;
        case PacketType::Disconnect:
            if (p.data) return fail("DISCONNECT carries no payload");
            break;
        case PacketType::Event:
            // The order of the tests matters: element 0 is looked at only once the payload is
            // known to be an array with something in it.
            if (!p.data || !p.data->is_array() || p.data->empty() || !(*p.data)[0].is_string())
                return fail("EVENT payload is not an array starting with the event name");
            break;
        case PacketType::Ack:
            if (!p.ackId) return fail("ACK without an id");
            if (!p.data || !p.data->is_array()) return fail("ACK payload is not an array");
            break;
        case PacketType::ConnectError:
            if (p.data && !p.data->is_object() && !p.data->is_string())
                return fail("CONNECT_ERROR payload is neither an object nor a string");
            break;
        default: break;
    }
    return p;
}

std::string connectFrame(const std::optional<nlohmann::json>& auth, std::string_view nsp) {
    Packet p{PacketType::Connect, std::string(nsp), std::nullopt, auth};
    std::string frame(1, static_cast<char>(eio::PacketType::Message));
    frame += encode(p);
    return frame;
}

std::string eventFrame(std::string_view event, const nlohmann::json& arg, std::string_view nsp) {
    // Engine.IO message '4' followed by Socket.IO Event '2'. With event "req", an empty object and
    // the root namespace the finished frame is 42["req",{}].
    std::string out = "42";
    if (!mainNamespace(nsp)) {
        if (nsp.front() != '/') out += '/';
        out += nsp;
        out += ',';
    }
    // Built by hand so the argument is dumped once, straight into the frame.
    out += "[";
    // The name goes through the JSON printer too, so a quote or backslash in it is escaped and
    // cannot break the array.
    out += compact(nlohmann::json(event));
    out += ",";
    out += compact(arg);
    out += "]";
    return out;
}

Result<Event> toEvent(const Packet& packet) {
    // Tested again although decode does the same, since a Packet can also be filled in by hand.
    if (packet.type != PacketType::Event || !packet.data || !packet.data->is_array() || packet.data->empty() ||
        !(*packet.data)[0].is_string())
        return Result<Event>::failure("socket.io: not an EVENT packet");
    Event e;
    e.name = (*packet.data)[0].get<std::string>();
    for (auto it = packet.data->begin() + 1; it != packet.data->end(); ++it) e.args.push_back(*it);
    e.ackId = packet.ackId;
    return e;
}

}  // namespace transport::sio
