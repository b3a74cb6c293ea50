#pragma once
// The dispatcher's case for the login reply "GL": fills the player record, stores the identity,
// opens the dashboard or rejoins the table named in the reply ("RJT"), and ends the reconnection
// that led to it. The reconnection must outlive the case (its owner removes the case first).
class GS;

namespace net {

class Reconnection;

void addLoginReplyCase(GS& gs, Reconnection& reconnection);

}  // namespace net
