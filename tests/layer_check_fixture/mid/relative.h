#pragma once
// A relative path out of mid/, even to a permitted folder.
#include "../low/base.h"
