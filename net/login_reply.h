#pragma once
// The dispatcher's case for the login reply "GL": fills the player record, stores the identity,
// opens the dashboard or rejoins the table named in the reply ("RJT"), and ends the reconnection
// that led to it. The case lasts as long as `owner`, which must not outlive the reconnection.
class Dispatcher;
class GS;
namespace engine {
class Node;
}

namespace net {

class Reconnection;

void addLoginReplyCase(Dispatcher& dispatcher, GS& gs, Reconnection& reconnection, engine::Node& owner);

}  // namespace net
