// The envelope every request travels in and the dispatcher every server message goes through.
#include <algorithm>
#include <exception>

#include "engine/log.h"
#include "protocol/wire_names.h"
#include "state/gs.h"

void GS::SocketHandler_OnSocketEmit(const std::string& EN, const nlohmann::json& obj) {
    nlohmann::json envelope{{transport::wire::kEventCode, EN}, {transport::wire::kData, obj}};
    if (wiring.sendData) {
        wiring.sendData(envelope);
    } else {
        engine::Log::warning("GS: no connection to send \"", EN, "\" through");
    }
}

void GS::setCase(const std::string& code, EventCase handler) {
    if (handler) {
        cases_[code] = std::move(handler);
    } else {
        cases_.erase(code);
    }
}

std::vector<std::string> GS::caseCodes() const {
    std::vector<std::string> codes;
    codes.reserve(cases_.size());
    for (const auto& [code, handler] : cases_) codes.push_back(code);
    std::sort(codes.begin(), codes.end());
    return codes;
}

void GS::SocketHandler_OnSocketResponse(const nlohmann::json& obj) {
    static const nlohmann::json kNoData;
    const nlohmann::json* data = &kNoData;
    if (obj.is_object()) {
        auto it = obj.find(transport::wire::kData);
        if (it != obj.end()) data = &*it;
    }
    const Reply reply{STRING_ParseAndGetValue(obj, transport::wire::kEventCode, ""),
                      STRING_ParseAndGetValue(obj, transport::wire::kStatus, transport::wire::kError),
                      STRING_ParseAndGetValue(obj, transport::wire::kMessage, ""), *data};

    // Every message ends any waiting indicator, whatever it says.
    if (screens.disablePreloader) screens.disablePreloader();
    if (screens.disablePlayPreloader) screens.disablePlayPreloader();

    if (reply.status == transport::wire::kError) {
        if (screens.errorAlert) screens.errorAlert(reply.message);
        return;
    }
    auto it = cases_.find(reply.en);
    if (it == cases_.end()) return;
    // A copy: the case may replace its own registration while it runs.
    EventCase handler = it->second;
    try {
        handler(reply);
    } catch (const std::exception& e) {
        // A payload that breaks a case stops that case only; the next message is handled normally.
        engine::Log::error("GS: event \"", reply.en, "\" could not be handled: ", e.what());
    }
}
