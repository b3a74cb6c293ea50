// What tonk-server does with the frames of one connection before the game sees them: the
// Engine.IO / Socket.IO session state, then the "req" envelope, plain and encrypted. The input is
// a sequence of frames, one per line. Every reply must be a frame a client can decode; no event
// holds a tree deeper than the limit, and a frame refused for its depth ends the connection.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/json_depth.h"
#include "protocol/cipher.h"
#include "protocol/engine_io.h"
#include "protocol/envelope.h"
#include "protocol/json_input.h"
#include "protocol/socket_io.h"
#include "server/sio/engine_io_session.h"

namespace {

constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";
constexpr std::string_view kIv = "fedcba9876543210";

void checkReply(const std::string& frame) {
    auto packet = transport::eio::decode(frame);
    FUZZ_CHECK(packet.ok());
    if (packet->type == transport::eio::PacketType::Message) FUZZ_CHECK(transport::sio::decode(packet->data).ok());
}

void checkRequest(const nlohmann::json& arg) {
    const transport::EnvelopeCodec plain(false, std::string(kKey), std::string(kIv));
    const transport::EnvelopeCodec encrypted(true, std::string(kKey), std::string(kIv));
    std::string en;
    auto request = plain.decode(arg, en);
    std::string ignored;
    (void)encrypted.decode(arg, ignored);  // a plain request to an encrypting server is refused
    if (!request) return;
    FUZZ_CHECK(request->en == en && !en.empty() && request->data.is_object());

    // The same request as an encrypting client would send it must read the same.
    auto cipherText =
        transport::aesEncrypt(arg.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), kKey, kIv);
    FUZZ_CHECK(cipherText.ok());
    std::string enAgain;
    auto again = encrypted.decode(nlohmann::json{{"data", cipherText.value()}}, enAgain);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again->en == request->en && again->data == request->data);

    // Replies are built from what the request named.
    checkReply(transport::sio::eventFrame("res", plain.error(request->en, "refused")));
    checkReply(transport::sio::eventFrame("res", encrypted.success(request->en, request->data)));
}

bool refusedAsHostile(std::string_view frame) {
    auto packet = transport::eio::decode(frame);
    if (!packet || packet->type != transport::eio::PacketType::Message) return false;
    auto message = transport::sio::decode(packet->data);
    return !message && message.hostile();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(bytes), size);
    server::sio::EngineIoSession session("fuzzsid", 25000, 20000, 1000000);
    checkReply(session.openFrame());
    while (!input.empty()) {
        const auto end = input.find('\n');
        const std::string_view frame = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);

        const bool wasConnected = session.isConnected();
        server::sio::FrameOutcome out = session.onFrame(frame);
        for (const auto& reply : out.replies) checkReply(reply);
        FUZZ_CHECK(!(out.connected && out.disconnected));
        FUZZ_CHECK(!out.event || (wasConnected && session.isConnected()));
        if (out.disconnected) FUZZ_CHECK(wasConnected && !session.isConnected());
        // The arguments are the EVENT array less its name: as deep as the array itself.
        if (out.event) FUZZ_CHECK(fuzz::depthOf(out.event->args) <= transport::kMaxJsonDepth);
        if (refusedAsHostile(frame)) FUZZ_CHECK(out.close && !session.isConnected());
        if (out.event && out.event->name == "req" && !out.event->args.empty()) checkRequest(out.event->args[0]);
        if (out.close) break;
    }
    return 0;
}
