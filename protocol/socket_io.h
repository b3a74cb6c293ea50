#pragma once
// Socket.IO 5 packets, carried inside Engine.IO message packets: type digit, optional "/nsp,",
// optional ack id, optional JSON. Pure functions shared by the client and the local server.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "protocol/result.h"

namespace transport::sio {

enum class PacketType : int {
    Connect = 0,
    Disconnect = 1,
    Event = 2,
    Ack = 3,
    ConnectError = 4,
    BinaryEvent = 5,
    BinaryAck = 6,
};

struct Packet {
    PacketType type = PacketType::Event;
    std::string nsp = "/";
    std::optional<std::uint64_t> ackId;
    std::optional<nlohmann::json> data;

    bool operator==(const Packet&) const = default;
};

// An EVENT's name and its arguments (everything after the name).
struct Event {
    std::string name;
    nlohmann::json args = nlohmann::json::array();
    std::optional<std::uint64_t> ackId;
};

// The Socket.IO packet alone, without the Engine.IO '4' in front. Strings that are not valid UTF-8
// are sent with U+FFFD in place of the bad bytes rather than failing.
std::string encode(const Packet& packet);

// Tolerant of nothing: anything that does not parse as a whole packet is an error value.
// Checks the shapes the protocol fixes: CONNECT data is an object, EVENT data a non-empty array
// starting with a string, ACK data an array, CONNECT_ERROR data an object or a string.
// Binary packets are refused (this game never sends attachments). A payload nested deeper than
// kMaxJsonDepth (json_input.h) is a hostile() error: its sender is not read any further.
Result<Packet> decode(std::string_view text);

// Helpers for the common frames; the results include the Engine.IO '4'.
std::string connectFrame(const std::optional<nlohmann::json>& auth = std::nullopt, std::string_view nsp = "/");
std::string eventFrame(std::string_view event, const nlohmann::json& arg, std::string_view nsp = "/");

// The name and arguments of an EVENT packet; fails for any other type.
Result<Event> toEvent(const Packet& packet);

}  // namespace transport::sio
