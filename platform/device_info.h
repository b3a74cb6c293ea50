#pragma once
// Who this installation is: a device identifier that never changes once made, and the app's
// version.
#include <filesystem>
#include <string>

namespace platform {

class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;
    virtual std::string deviceId() = 0;
    virtual std::string appVersion() = 0;
};

// The version the build was made with (the project version, e.g. "0.1.0").
std::string buildVersion();

// The desktop keeps a random identifier in the file "device_id" of the preference folder. It is
// made on first use; a missing or damaged file gets a new one, written atomically.
class DesktopDeviceInfo : public DeviceInfo {
public:
    explicit DesktopDeviceInfo(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::string deviceId() override;
    std::string appVersion() override { return buildVersion(); }

    // True for the form we write: 32 lower-case hexadecimal digits.
    static bool isValidId(const std::string& id);

private:
    std::filesystem::path folder_;
    std::string cached_;
};

}  // namespace platform
