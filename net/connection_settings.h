#pragma once
// The deployment settings of the connection (from the app's settings file): which environment,
// where its configuration document and socket are, whether traffic is encrypted, and the cipher's
// key and vector, the probe address, the store page and the extra trusted authority that GS keeps.
#include <array>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "state/enums.h"

struct Deployment;
class SocketHandler;

struct ConnectionSettings {
    bool isDebugLog = false;
    bool isEncrypt = false;
    bool isDirect = false;
    ServerType _serverType = ServerType::Local;
    std::array<std::string, 3> chooseServer;  // configuration document address per environment
    std::array<std::string, 3> serverURL;     // full socket address per environment (isDirect)
    std::string EncKeyString;
    std::string EncIvString;
    std::string _internetCheckUrl;
    std::string androidAppLink;
    // A PEM file of an extra certificate authority for https:// and wss:// (a self-hosted server
    // with its own certificate); empty: the system's store only. Verification always stays on.
    std::string caFile;

    // Reads the keys of that name from the settings object. `_serverType` is 0-2 or "Local",
    // "Dev", "Live". Fails with a reason when a key has the wrong type, an array is not of 3
    // strings, or the key or vector has a length the cipher cannot use. Absent keys keep the
    // defaults above.
    static std::optional<ConnectionSettings> fromJson(const nlohmann::json& settings, std::string& error);

    void applyTo(Deployment& deployment) const;
    void applyTo(SocketHandler& handler) const;
};
