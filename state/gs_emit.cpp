// The envelope every request travels in.
#include "engine/log.h"
#include "protocol/wire_names.h"
#include "state/gs.h"

// Pairs the event code with its payload in one JSON object for wiring.sendData; with no sender
// set, the request is dropped and a warning logged.
void GS::SocketHandler_OnSocketEmit(const std::string& EN, const nlohmann::json& obj) {
    nlohmann::json envelope{{transport::wire::kEventCode, EN}, {transport::wire::kData, obj}};
    if (wiring.sendData) {
        wiring.sendData(envelope);
    } else {
        engine::Log::warning("GS: no connection to send \"", EN, "\" through");
    }
}
