#pragma once
// The game's envelope on the socket: {"en", "data"} requests and {"en", "status", "message",
// "data"} replies, each travelling as {"data": "<Base64 AES text>"} when encryption is on.
#include <nlohmann/json.hpp>
#include <string>

#include "protocol/result.h"

namespace server::game {

struct Request {
    std::string en;
    nlohmann::json data = nlohmann::json::object();
};

class EnvelopeCodec {
public:
    EnvelopeCodec(bool isEncrypt, std::string key, std::string iv);

    // The argument of one "req" event. Errors say what was wrong; `en` is kept when it could be
    // read, so the error reply can name the request.
    transport::Result<Request> decode(const nlohmann::json& arg, std::string& enOut) const;

    // The "res" argument for a reply or push.
    nlohmann::json success(const std::string& en, const nlohmann::json& data,
                           const std::string& message = "") const;
    nlohmann::json error(const std::string& en, const std::string& message,
                         const nlohmann::json& data = nlohmann::json::object()) const;

private:
    nlohmann::json wrap(const nlohmann::json& envelope) const;

    bool isEncrypt_;
    std::string key_;
    std::string iv_;
};

}  // namespace server::game
