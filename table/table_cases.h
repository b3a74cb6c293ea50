#pragma once
// The dispatcher's cases for the table events that seat, deal, hand out turns and report draws,
// discards and leaves: each reads its payload and calls the table screen and its seats. They
// belong to the table screen, and a refused discard gives the turn back to it.
class Dispatcher;
class GS;
class PlayUI;

namespace table {

void registerTableCases(Dispatcher& dispatcher, PlayUI& play, GS& gs);

}  // namespace table
