/*
 * Sorts each address into opened or refused by the real isWebAddress rule, and shares the fakes
 * with Services so a test can still inspect them after install.
 */
#include "platform/fakes.h"

namespace platform {

bool FakeBrowser::open(const std::string& url) {
    if (!isWebAddress(url)) {
        refused.push_back(url);
        return false;
    }
    opened.push_back(url);
    return true;
}

void FakeServices::install() const {
    Services::install({toast, browser, clipboard, device, reachability, vibration, screenSleep});
}

}  // namespace platform
