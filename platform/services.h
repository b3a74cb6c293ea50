#pragma once
// The set of OS services the game reaches, installed once at start by the app (desktop forms) or
// by a test (fakes). Until something is installed every slot holds a form that does nothing, so
// code that runs early never meets a null service.
#include "platform/browser.h"
#include "platform/clipboard.h"
#include "platform/device_info.h"
#include "platform/reachability.h"
#include "platform/screen_sleep.h"
#include "platform/toast.h"
#include "platform/vibration.h"

#include <memory>

namespace platform {

struct Services {
    std::shared_ptr<Toast> toast;
    std::shared_ptr<Browser> browser;
    std::shared_ptr<Clipboard> clipboard;
    std::shared_ptr<DeviceInfo> device;
    std::shared_ptr<Reachability> reachability;
    std::shared_ptr<Vibration> vibration;
    std::shared_ptr<ScreenSleep> screenSleep;

    // The installed services. Main thread only.
    static Services& current();
    // Replaces the installed set; empty slots are filled with forms that do nothing.
    static void install(Services services);
    // Back to the do-nothing forms (test teardown).
    static void reset();
};

}  // namespace platform
