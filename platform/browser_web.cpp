// In the page the game's links open in a new tab of the same browser.
#include <emscripten/emscripten.h>

#include "platform/browser.h"

namespace platform {
namespace {

// A tab opened without a way back to the game's page (noopener), as links from a page should.
EM_JS(int, openTab, (const char* url), { return window.open(UTF8ToString(url), "_blank", "noopener") ? 1 : 0; });

}  // namespace

bool DesktopBrowser::open(const std::string& url) {
    if (!isWebAddress(url)) return false;
    openTab(url.c_str());
    return true;
}

}  // namespace platform
