#pragma once
// Whether the device has any network at all (the OS's view, before any probe of a real server).
namespace platform {

class Reachability {
public:
    virtual ~Reachability() = default;
    virtual bool reachable() = 0;
};

// The desktop counts a network interface that is up and running with an IPv4 or IPv6 address.
// Loopback counts only when asked: a game against a server on this machine needs nothing else.
class DesktopReachability : public Reachability {
public:
    explicit DesktopReachability(bool loopbackCounts) : loopbackCounts_(loopbackCounts) {}
    bool reachable() override;

private:
    bool loopbackCounts_;
};

}  // namespace platform
