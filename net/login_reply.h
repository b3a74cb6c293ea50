#pragma once
// The dispatcher's case for the login reply "GL": fills the player record, stores the identity,
// opens the dashboard or rejoins the table named in the reply ("RJT"), and clears the
// reconnection flags.
class GS;

namespace net {

void addLoginReplyCase(GS& gs);

}  // namespace net
