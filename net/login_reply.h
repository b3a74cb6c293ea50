#pragma once
// The dispatcher's case for the login reply "GL": fills the player record, stores the identity,
// opens the dashboard or rejoins the table named in the reply ("RJT"), and clears the
// reconnection flags. It belongs to GS, whose record it fills.
class Dispatcher;
class GS;

namespace net {

void addLoginReplyCase(Dispatcher& dispatcher, GS& gs);

}  // namespace net
