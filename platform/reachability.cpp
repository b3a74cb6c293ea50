/*
 * Walks the system's interface list until one entry passes the checks; a failed listing counts as
 * not reachable.
 */
#include "platform/reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace platform {

bool DesktopReachability::reachable() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* it = list; it != nullptr && !found; it = it->ifa_next) {
        // An interface may be listed without an address, so this test must come before sa_family
        // is read.
        if (it->ifa_addr == nullptr) continue;
        int family = it->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        if ((it->ifa_flags & IFF_UP) == 0 || (it->ifa_flags & IFF_RUNNING) == 0) continue;
        if ((it->ifa_flags & IFF_LOOPBACK) != 0 && !loopbackCounts_) continue;
        found = true;
    }
    freeifaddrs(list);
    return found;
}

}  // namespace platform
