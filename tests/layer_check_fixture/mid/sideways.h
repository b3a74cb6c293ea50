#pragma once
// Sideways, to a folder mid/ does not use.
#include "side/peer.h"
