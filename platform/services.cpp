#include "platform/services.h"

namespace platform {

namespace {

class SilentToast : public Toast {
public:
    void show(const std::string&, int) override {}
};

class NoBrowser : public Browser {
public:
    bool open(const std::string&) override { return false; }
};

class LocalClipboard : public Clipboard {
public:
    void setText(const std::string& text) override { text_ = text; }
    std::string text() override { return text_; }

private:
    std::string text_;
};

class UnknownDevice : public DeviceInfo {
public:
    std::string deviceId() override { return {}; }
    std::string appVersion() override { return buildVersion(); }
};

class AlwaysReachable : public Reachability {
public:
    bool reachable() override { return true; }
};

class NoMotor : public Vibration {
public:
    void vibrate() override {}
};

class NoScreen : public ScreenSleep {
public:
    void setKeepScreenOn(bool) override {}
};

void fillEmpty(Services& s) {
    if (!s.toast) s.toast = std::make_shared<SilentToast>();
    if (!s.browser) s.browser = std::make_shared<NoBrowser>();
    if (!s.clipboard) s.clipboard = std::make_shared<LocalClipboard>();
    if (!s.device) s.device = std::make_shared<UnknownDevice>();
    if (!s.reachability) s.reachability = std::make_shared<AlwaysReachable>();
    if (!s.vibration) s.vibration = std::make_shared<NoMotor>();
    if (!s.screenSleep) s.screenSleep = std::make_shared<NoScreen>();
}

Services& slot() {
    static Services services = [] {
        Services s;
        fillEmpty(s);
        return s;
    }();
    return services;
}

}  // namespace

Services& Services::current() { return slot(); }

void Services::install(Services services) {
    fillEmpty(services);
    // Assigns into the same object, so references taken from current() see the new set, while a
    // shared_ptr copied earlier keeps the old service alive.
    slot() = std::move(services);
}

void Services::reset() { install(Services{}); }

}  // namespace platform
