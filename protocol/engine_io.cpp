/*
 * Builds and reads Engine.IO packets, and the JSON handshake carried by the open packet. The
 * functions keep no state, and the decoders report bad input through Result. decodeOpen takes only
 * the data after the type digit, so a frame goes through decode first.
 */
#include "protocol/engine_io.h"

#include <nlohmann/json.hpp>

#include "protocol/json_input.h"

namespace transport::eio {

std::string encode(PacketType type, std::string_view data) {
    std::string frame;
    frame.reserve(1 + data.size());
    // The enumerators are the digit characters themselves, so the cast writes the type: Pong with
    // "probe" becomes "3probe".
    frame += static_cast<char>(type);
    frame += data;
    return frame;
}

std::string encode(const Packet& packet) { return encode(packet.type, packet.data); }

Result<Packet> decode(std::string_view frame) {
    if (frame.empty()) return Result<Packet>::failure("engine.io: empty frame");
    const char t = frame.front();
    // PacketType declares each digit from '0' to '6', so after this check the cast below always
    // gives a named type.
    if (t < '0' || t > '6') return Result<Packet>::failure(std::string("engine.io: unknown packet type '") + t + "'");
    return Packet{static_cast<PacketType>(t), std::string(frame.substr(1))};
}

std::string encodeOpen(const OpenInfo& info) {
    nlohmann::json j = {
        {"sid", info.sid},
        {"upgrades", info.upgrades},
        {"pingInterval", info.pingInterval},
        {"pingTimeout", info.pingTimeout},
        {"maxPayload", info.maxPayload},
    };
    // Invalid UTF-8 is replaced in the output; the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Result<OpenInfo> decodeOpen(std::string_view json) {
    using R = Result<OpenInfo>;
    auto parsed = parseJsonInput(json);
    if (!parsed) return R::failure("engine.io: open packet is " + parsed.error(), parsed.hostile());
    const nlohmann::json& j = parsed.value();
    if (!j.is_object()) return R::failure("engine.io: open packet is not a JSON object");
    OpenInfo info;
    auto sid = j.find("sid");
    if (sid == j.end() || !sid->is_string() || sid->get_ref<const std::string&>().empty())
        return R::failure("engine.io: open packet without a sid");
    info.sid = *sid;
    // The upgrades are optional: a missing or non-array value leaves the list empty, and entries
    // that are not strings are skipped.
    if (auto up = j.find("upgrades"); up != j.end() && up->is_array())
        for (const auto& u : *up)
            if (u.is_string()) info.upgrades.push_back(u);

    // Reads a whole number of zero or more into the field's own type, long or size_t. 25000
    // passes; -1, 2.5 and a quoted number are refused. A missing key also fails, so the defaults
    // in OpenInfo never fill a gap.
    auto number = [&](const char* key, auto& field) -> bool {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer() || it->template get<long long>() < 0) return false;
        field = it->template get<std::remove_reference_t<decltype(field)>>();
        return true;
    };
    if (!number("pingInterval", info.pingInterval))
        return R::failure("engine.io: open packet without a valid pingInterval");
    if (!number("pingTimeout", info.pingTimeout))
        return R::failure("engine.io: open packet without a valid pingTimeout");
    if (!number("maxPayload", info.maxPayload)) return R::failure("engine.io: open packet without a valid maxPayload");
    return info;
}

}  // namespace transport::eio
