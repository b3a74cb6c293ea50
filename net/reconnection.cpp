#include "net/reconnection.h"

namespace net {

void Reconnection::dropped() {
    if (phase_ != Phase::Reconnecting) phase_ = Phase::Dropped;
}

void Reconnection::reconnecting() {
    if (phase_ == Phase::Dropped) phase_ = Phase::Reconnecting;
}

void Reconnection::reloginSent() {
    // A login sent while online is the player's own; one sent while a newer drop waits for its
    // routine is lost with that drop.
    if (phase_ == Phase::Reconnecting) phase_ = Phase::LoggingIn;
}

void Reconnection::loggedInAgain() { phase_ = Phase::Online; }

void Reconnection::leftToThePlayer() { phase_ = Phase::Online; }

bool Reconnection::linkLost() const {
    return phase_ == Phase::Dropped || phase_ == Phase::Reconnecting || phase_ == Phase::LoggingIn;
}

bool Reconnection::reconnectionStarted() const { return phase_ == Phase::Reconnecting || phase_ == Phase::LoggingIn; }

bool Reconnection::reloginPending() const { return phase_ == Phase::LoggingIn; }

}  // namespace net
