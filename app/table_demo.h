#pragma once
// A table played by a scripted server inside the client, for demonstrations and screenshots
// (`tonk-client --table-demo 4`): the player is signed in, seated at a table of 2 or 4 seats
// with demo opponents, offered the gift choice, the cards are dealt, and the opponents draw and
// discard in turn; the local player's gift, draws, spreads, hits and discards are answered as a
// server would, and going out ends the game with its result and winner. The crowded table opens
// late in a 4-seat round instead, as a rejoin would: twelve spreads, fifteen cards in the hand,
// every seat with a gift and a chat bubble, for looking at the table when it is at its fullest.
#include <memory>

#include "engine/node.h"
#include "net/socket_client.h"

namespace app {

// The socket the client talks to; the demo's clock runs on a node added under `root`.
std::unique_ptr<transport::SocketClient> makeTableDemo(engine::Node& root, int seats, bool crowded = false);

}  // namespace app
