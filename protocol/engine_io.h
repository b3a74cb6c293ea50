#pragma once
// Engine.IO 4 packets as they travel in WebSocket text frames: one type digit, then the data.
// Pure functions shared by the client and the local server.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/result.h"

namespace transport::eio {

enum class PacketType : char {
    Open = '0',
    Close = '1',
    Ping = '2',
    Pong = '3',
    Message = '4',
    Upgrade = '5',
    Noop = '6',
};

struct Packet {
    PacketType type = PacketType::Noop;
    std::string data;

    bool operator==(const Packet&) const = default;
};

// The handshake the server sends first.
struct OpenInfo {
    std::string sid;
    std::vector<std::string> upgrades;
    long pingInterval = 25000;         // ms
    long pingTimeout = 20000;          // ms
    std::size_t maxPayload = 1000000;  // bytes

    bool operator==(const OpenInfo&) const = default;
};

std::string encode(const Packet& packet);
std::string encode(PacketType type, std::string_view data = {});

// Fails on an empty frame or an unknown type digit.
Result<Packet> decode(std::string_view frame);

std::string encodeOpen(const OpenInfo& info);
// Fails on bad JSON (hostile() when nested too deep), a missing "sid", or timings / sizes that are
// missing, negative or not numbers.
Result<OpenInfo> decodeOpen(std::string_view json);

}  // namespace transport::eio
