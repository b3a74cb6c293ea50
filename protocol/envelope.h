#pragma once
// The game's envelope on the socket, one codec for both sides: {"en", "data"} requests and
// {"en", "status", "message", "data"} replies, each travelling as {"data": "<Base64 AES text>"}
// when encryption is on.
#include <nlohmann/json.hpp>
#include <string>

#include "protocol/result.h"

namespace transport {

struct Request {
    std::string en;
    nlohmann::json data = nlohmann::json::object();
};

class EnvelopeCodec {
public:
    EnvelopeCodec(bool isEncrypt, std::string key, std::string iv);

    // What goes on the wire for one envelope: itself, or its text encrypted. Fails only when the
    // cipher does (an empty text or a bad key).
    Result<nlohmann::json> seal(const nlohmann::json& envelope) const;

    // What kept an argument from being opened; the first three only happen when encrypting.
    enum class Fault { None, NotEncrypted, Undecryptable, NotJson, TooDeep, NotObject };

    // The envelope inside one event argument: the argument itself when not encrypting; otherwise
    // its decrypted "data", which must be a JSON object. The errors read on from "The envelope ..."
    // ("is not encrypted", "could not be decrypted: ...", "is nested deeper than 64 levels").
    Result<nlohmann::json> open(const nlohmann::json& arg, Fault* fault = nullptr) const;

    // The argument of one "req" event. Errors say what was wrong; `en` is kept when it could be
    // read, so the error reply can name the request.
    Result<Request> decode(const nlohmann::json& arg, std::string& enOut) const;

    // The "res" argument for a reply or push. `data` is taken over, so a large answer handed in
    // as a temporary is never copied.
    nlohmann::json success(const std::string& en, nlohmann::json data, const std::string& message = "") const;
    nlohmann::json error(const std::string& en, const std::string& message,
                         nlohmann::json data = nlohmann::json::object()) const;

private:
    nlohmann::json wrap(const std::string& en, const char* status, const std::string& message,
                        nlohmann::json data) const;

    bool isEncrypt_;
    std::string key_;
    std::string iv_;
};

}  // namespace transport
