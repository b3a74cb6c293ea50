#pragma once
// What mid/ may include: its own folder, the folder it uses, system headers that share a
// folder's name, and files beside it.
#include <high/system.h>
#include "low/base.h"
#include "mid/sideways.h"
#include "own.h"
