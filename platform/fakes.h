#pragma once
// Stand-ins for the OS services in tests: they record what the game asked for and answer what
// the test sets up.
#include "platform/services.h"

#include <string>
#include <vector>

namespace platform {

class FakeToast : public Toast {
public:
    struct Shown {
        std::string text;
        int durationCode;
    };
    void show(const std::string& text, int durationCode) override { shown.push_back({text, durationCode}); }
    std::vector<Shown> shown;
};

// Refuses what the real one refuses, so a test sees the same answer the player's desktop gives.
class FakeBrowser : public Browser {
public:
    bool open(const std::string& url) override;
    std::vector<std::string> opened;
    std::vector<std::string> refused;
};

class FakeClipboard : public Clipboard {
public:
    void setText(const std::string& value) override { contents = value; }
    std::string text() override { return contents; }
    std::string contents;
};

class FakeDeviceInfo : public DeviceInfo {
public:
    std::string deviceId() override { return id; }
    std::string appVersion() override { return version; }
    std::string id = "0123456789abcdef0123456789abcdef";
    std::string version = buildVersion();
};

class FakeReachability : public Reachability {
public:
    bool reachable() override { return online; }
    bool online = true;
};

class FakeVibration : public Vibration {
public:
    void vibrate() override { ++count; }
    int count = 0;
};

class FakeScreenSleep : public ScreenSleep {
public:
    void setKeepScreenOn(bool on) override {
        keepOn = on;
        ++calls;
    }
    bool keepOn = false;
    int calls = 0;
};

// Every fake at once, installed as the current services.
struct FakeServices {
    std::shared_ptr<FakeToast> toast = std::make_shared<FakeToast>();
    std::shared_ptr<FakeBrowser> browser = std::make_shared<FakeBrowser>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeDeviceInfo> device = std::make_shared<FakeDeviceInfo>();
    std::shared_ptr<FakeReachability> reachability = std::make_shared<FakeReachability>();
    std::shared_ptr<FakeVibration> vibration = std::make_shared<FakeVibration>();
    std::shared_ptr<FakeScreenSleep> screenSleep = std::make_shared<FakeScreenSleep>();

    void install() const;
};

}  // namespace platform
