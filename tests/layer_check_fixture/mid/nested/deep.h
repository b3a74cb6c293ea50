#pragma once
// Upward, from a folder inside mid/.
#include "high/top.h"
