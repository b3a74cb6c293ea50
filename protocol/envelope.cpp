/*
 * Wraps messages in envelopes and unwraps them, with encryption on or off for the codec's whole
 * life. When it is on, the entire envelope is serialised and encrypted into one Base64 string
 * under the data key of an outer object; when off, the JSON passes as it is. decode builds on open
 * and turns its faults into messages about the request. success and error both build their reply
 * in wrap, which seals it if needed.
 */
#include "protocol/envelope.h"

#include "protocol/cipher.h"
#include "protocol/json_input.h"
#include "protocol/wire_names.h"

namespace transport {

using nlohmann::json;

EnvelopeCodec::EnvelopeCodec(bool isEncrypt, std::string key, std::string iv)
    : isEncrypt_(isEncrypt), key_(std::move(key)), iv_(std::move(iv)) {}

// The data key has two roles: in a plain envelope it holds the payload, in a sealed one the cipher
// text of everything, event code included.
Result<json> EnvelopeCodec::seal(const json& envelope) const {
    if (!isEncrypt_) return envelope;
    // Invalid UTF-8 in a string is replaced, as the default handler would throw out of dump.
    Result<std::string> cipherText =
        aesEncrypt(envelope.dump(-1, ' ', false, json::error_handler_t::replace), key_, iv_);
    if (!cipherText) return Result<json>::failure(cipherText.error());
    return json{{wire::kData, std::move(cipherText).value()}};
}

Result<json> EnvelopeCodec::open(const json& arg, Fault* fault) const {
    Fault ignored;
    // A caller that passes no pointer gets a local to write to, so the code below can set the
    // reason without checking.
    Fault& why = fault ? *fault : ignored;
    why = Fault::None;
    // With encryption off nothing is checked, not even that arg is an object; decode makes that
    // check before it calls.
    if (!isEncrypt_) return arg;
    auto cipherText = arg.is_object() ? arg.find(wire::kData) : arg.end();
    if (!arg.is_object() || cipherText == arg.end() || !cipherText->is_string()) {
        why = Fault::NotEncrypted;
        return Result<json>::failure("is not encrypted");
    }
    Result<std::string> plain = aesDecrypt(cipherText->get_ref<const std::string&>(), key_, iv_);
    if (!plain) {
        why = Fault::Undecryptable;
        return Result<json>::failure("could not be decrypted: " + plain.error());
    }
    // A wrong key can leave valid padding by chance, so unreadable bytes may get this far and fail
    // as bad JSON instead.
    Result<json> parsed = parseJsonInput(plain.value());
    if (!parsed) {
        why = parsed.hostile() ? Fault::TooDeep : Fault::NotJson;
        return Result<json>::failure("is " + parsed.error(), parsed.hostile());
    }
    if (!parsed->is_object()) {
        why = Fault::NotObject;
        return Result<json>::failure("is not a JSON object");
    }
    return parsed;
}

Result<Request> EnvelopeCodec::decode(const json& arg, std::string& enOut) const {
    if (!arg.is_object()) return Result<Request>::failure("The request is not a JSON object.");
    Fault fault;
    Result<json> opened = open(arg, &fault);
    // Only Fault::None comes with a value; every other case returns here, before opened.value() is
    // read.
    switch (fault) {
        case Fault::None: break;
        case Fault::NotEncrypted: return Result<Request>::failure("The request is not encrypted.");
        case Fault::Undecryptable: return Result<Request>::failure("The request could not be decrypted.");
        case Fault::TooDeep: return Result<Request>::failure("The request is nested too deeply.", true);
        case Fault::NotJson:
        case Fault::NotObject: return Result<Request>::failure("The request is not a JSON object.");
    }
    const json& envelope = opened.value();
    auto en = envelope.find(wire::kEventCode);
    if (en == envelope.end() || !en->is_string() || en->get_ref<const std::string&>().empty())
        return Result<Request>::failure("The request has no event code \"en\".");
    Request request;
    request.en = en->get<std::string>();
    // Set before the data is checked, so the caller knows the event code even when the data is
    // then refused. Earlier failures leave enOut untouched.
    enOut = request.en;
    auto data = envelope.find(wire::kData);
    // Missing and null data both keep the default in Request; an array, string or number is
    // refused.
    if (data != envelope.end() && !data->is_null()) {
        if (!data->is_object()) return Result<Request>::failure("The request's \"data\" must be an object.");
        request.data = *data;
    }
    return request;
}

json EnvelopeCodec::success(const std::string& en, json data, const std::string& message) const {
    return wrap(en, wire::kSuccess, message, std::move(data));
}

json EnvelopeCodec::error(const std::string& en, const std::string& message, json data) const {
    return wrap(en, wire::kError, message, std::move(data));
}

json EnvelopeCodec::wrap(const std::string& en, const char* status, const std::string& message, json data) const {
    json envelope = {{wire::kEventCode, en}, {wire::kStatus, status}, {wire::kMessage, message}};
    envelope[wire::kData] = std::move(data);
    if (!isEncrypt_) return envelope;  // as it is: no copy of a tree that may be large
    // The cipher fails only on an empty text or a bad key, and the settings were checked at start,
    // so an empty text stands in for what cannot happen.
    Result<json> sealed = seal(envelope);
    return sealed ? std::move(sealed).value() : json{{wire::kData, std::string()}};
}

}  // namespace transport
