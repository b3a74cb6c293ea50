#pragma once
// Reconnection: where the client stands in getting its session back after the socket drops. The
// socket's drops, SocketHandler's reconnection routine and the login reply move it on; screens
// only ask whether the link is lost and whether a reconnection is still under way.
namespace net {

class Reconnection {
public:
    enum class Phase {
        Online,        // nothing to get back: connected, or left to the player on the login screen
        Dropped,       // the drop is noticed and no reconnection has started yet
        Reconnecting,  // the reconnection routine is connecting again
        LoggingIn,     // connected again; a login is sent and unanswered
    };

    Phase phase() const { return phase_; }

    // The socket closed or failed. A drop while the routine is connecting leaves it at work; a
    // drop after the re-login was sent loses that request with the session, so a new
    // reconnection must start.
    void dropped();
    // The routine starts; only a dropped link starts one.
    void reconnecting();
    // A login went out on the new connection: the routine's own, or one the login screen sent
    // by itself (a returning player's stored login). Either is the re-login; a second one would
    // have a seated player rejoin twice.
    void reloginSent();
    // A login reply came: whatever was under way is over.
    void loggedInAgain();
    // The login screen is showing: the player logs in by hand, nothing is sent for them.
    void leftToThePlayer();

    // Dropped and not logged in again yet.
    bool linkLost() const;
    // Dropped with no reconnection started.
    bool needsReconnecting() const { return phase_ == Phase::Dropped; }
    // The routine is connecting or its re-login is unanswered.
    bool reconnectionStarted() const;
    // The routine still has its login to send: it stops once a login went out or a login reply
    // ended the reconnection.
    bool routineStillNeeded() const { return phase_ == Phase::Reconnecting; }
    bool reloginPending() const;
    // Either of the two above: a request sent now may be lost with the session.
    bool inProgress() const { return reconnectionStarted() || reloginPending(); }

private:
    Phase phase_ = Phase::Online;
};

}  // namespace net
