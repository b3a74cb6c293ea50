/*
 * Opens a request's argument into its event code and data, and builds the replies that go back.
 * decode first gets at the envelope, decrypting and parsing it when encryption is on, then checks
 * its fields. success and error differ in the status they set, and both leave through wrap.
 */
#include "server/game/envelope.h"

#include "protocol/cipher.h"
#include "protocol/json_input.h"

namespace server::game {

using nlohmann::json;
using transport::Result;

EnvelopeCodec::EnvelopeCodec(bool isEncrypt, std::string key, std::string iv)
    : isEncrypt_(isEncrypt), key_(std::move(key)), iv_(std::move(iv)) {}

Result<Request> EnvelopeCodec::decode(const json& arg, std::string& enOut) const {
    if (!arg.is_object()) return Result<Request>::failure("The request is not a JSON object.");
    json envelope = arg;
    if (isEncrypt_) {
        // With encryption on, only the decrypted text counts: an "en" beside the outer "data" is
        // ignored.
        auto cipherText = arg.find("data");
        if (cipherText == arg.end() || !cipherText->is_string())
            return Result<Request>::failure("The request is not encrypted.");
        Result<std::string> plain =
            transport::aesDecrypt(cipherText->get_ref<const std::string&>(), key_, iv_);
        if (!plain) return Result<Request>::failure("The request could not be decrypted.");
        Result<json> parsed = transport::parseJsonInput(plain.value());
        if (!parsed && parsed.hostile()) return Result<Request>::failure("The request is nested too deeply.");
        if (!parsed || !parsed->is_object()) return Result<Request>::failure("The request is not a JSON object.");
        envelope = std::move(parsed).value();
    }
    auto en = envelope.find("en");
    // The type test must come before get_ref, which throws on a value that is not a string.
    if (en == envelope.end() || !en->is_string() || en->get_ref<const std::string&>().empty())
        return Result<Request>::failure("The request has no event code \"en\".");
    Request request;
    request.en = en->get<std::string>();
    // Set before "data" is checked, so a refusal below still names its request; the refusals above
    // leave enOut untouched.
    enOut = request.en;
    auto data = envelope.find("data");
    // Absent or null "data" leaves the default empty object, so the data is an object whenever
    // decode succeeds.
    if (data != envelope.end() && !data->is_null()) {
        if (!data->is_object())
            return Result<Request>::failure("The request's \"data\" must be an object.");
        request.data = *data;
    }
    return request;
}

json EnvelopeCodec::success(const std::string& en, const json& data,
                            const std::string& message) const {
    return wrap({{"en", en}, {"status", "success"}, {"message", message}, {"data", data}});
}

json EnvelopeCodec::error(const std::string& en, const std::string& message, const json& data) const {
    return wrap({{"en", en}, {"status", "error"}, {"message", message}, {"data", data}});
}

// With encryption on, invalid UTF-8 in a text is replaced while serialising, where dump would
// throw by default.
json EnvelopeCodec::wrap(const json& envelope) const {
    if (!isEncrypt_) return envelope;
    // Serialising our own JSON never fails; the cipher fails only on an empty text or a bad key,
    // and the settings were checked at start, so the fallback is for completeness only.
    Result<std::string> cipherText = transport::aesEncrypt(
        envelope.dump(-1, ' ', false, json::error_handler_t::replace), key_, iv_);
    return {{"data", cipherText ? cipherText.value() : std::string()}};
}

}  // namespace server::game
