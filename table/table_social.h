#pragma once
// Puts the lobby's social panels onto the table screen: the table chat (made once with the
// table and kept hidden between openings) with its bubbles over the seats, and the invite panel
// of a private table with the table's join code and the players seated now. Call it after the
// table screen is built.
class GS;

namespace table {

void buildTableSocial(GS& gs);

}  // namespace table
