#pragma once
// The dispatcher's cases for the table events that seat, deal, hand out turns and report draws,
// discards and leaves: each reads its payload and calls the table screen and its seats.
class GS;

namespace table {

void registerTableCases(GS& gs);

}  // namespace table
