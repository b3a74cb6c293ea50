// One WebSocket text frame as the client receives it: the Engine.IO packet, the open handshake and
// the Socket.IO packet inside a message. Whatever decodes must encode to a frame that decodes to
// the same packet again, and hold no tree deeper than the limit. The same bytes also go to the
// JSON reader alone, which must refuse exactly what the parser would read too deep.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_check.h"
#include "fuzz/json_depth.h"
#include "protocol/engine_io.h"
#include "protocol/json_input.h"
#include "protocol/socket_io.h"

namespace eio = transport::eio;
namespace sio = transport::sio;

namespace {

void checkJsonInput(std::string_view text) {
    auto input = transport::parseJsonInput(text);
    // The parser itself builds any depth without recursing; only copies and printing would not.
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    const bool tooDeep = !parsed.is_discarded() && fuzz::depthOf(parsed) > transport::kMaxJsonDepth;
    FUZZ_CHECK(input.ok() == (!parsed.is_discarded() && !tooDeep));
    if (tooDeep) FUZZ_CHECK(input.hostile());
    if (input) FUZZ_CHECK(input.value() == parsed);
}

void checkOpen(std::string_view json) {
    auto open = eio::decodeOpen(json);
    if (!open) return;
    FUZZ_CHECK(!open->sid.empty());
    auto again = eio::decodeOpen(eio::encodeOpen(*open));
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.value() == open.value());
}

void checkSocketIo(std::string_view text) {
    auto packet = sio::decode(text);
    if (!packet) return;
    FUZZ_CHECK(!packet->data || fuzz::depthOf(*packet->data) <= transport::kMaxJsonDepth);
    const std::string encoded = sio::encode(*packet);
    auto again = sio::decode(encoded);
    FUZZ_CHECK(again.ok());
    // Numbers may be written differently the first time; from then on the text is stable.
    FUZZ_CHECK(sio::encode(*again) == encoded);
    FUZZ_CHECK(again->type == packet->type && again->ackId == packet->ackId);

    auto event = sio::toEvent(*packet);
    FUZZ_CHECK(event.ok() == (packet->type == sio::PacketType::Event));
    if (event) FUZZ_CHECK(event->args.size() + 1 == packet->data->size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view frame(reinterpret_cast<const char*>(bytes), size);
    checkJsonInput(frame);
    auto packet = eio::decode(frame);
    if (!packet) return 0;
    FUZZ_CHECK(eio::encode(*packet) == frame);
    switch (packet->type) {
        case eio::PacketType::Open: checkOpen(packet->data); break;
        case eio::PacketType::Message: checkSocketIo(packet->data); break;
        default: break;
    }
    return 0;
}
