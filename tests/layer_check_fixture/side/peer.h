#pragma once
// A folder beside mid/ that mid/ does not use.
