#pragma once
// Puts the rest of a round onto the table screen: spread mode and its assistant, the result
// screens over the table, the gift store, and the dispatcher's cases for them. Call it after the
// table screen is built.
class Dispatcher;
class GS;

namespace table {

void buildTableRound(GS& gs, Dispatcher& dispatcher);

}  // namespace table
