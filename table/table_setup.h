#pragma once
// Puts the card table into the scene: the table screen among the screens, its busy overlay above
// them, the dispatcher's table cases and GS's hooks into the table.
#include "engine/node.h"

class Dispatcher;
class GS;

namespace table {

void buildTableScreen(engine::Node& screens, GS& gs, Dispatcher& dispatcher);
// The table's busy overlay: add it after every screen so it covers them.
void buildTableOverlay(engine::Node& overlays);

}  // namespace table
