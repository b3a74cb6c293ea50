// In the page the browser knows whether the device has a network; the page cannot list the
// device's interfaces (emscripten has no getifaddrs), so it asks the browser.
#include <emscripten/emscripten.h>

#include "platform/reachability.h"

namespace platform {
namespace {

EM_JS(int, browserOnline, (), { return navigator.onLine ? 1 : 0; });

}  // namespace

// A page served from this machine reaches its server whatever the browser says of the network.
bool DesktopReachability::reachable() { return loopbackCounts_ || browserOnline() != 0; }

}  // namespace platform
