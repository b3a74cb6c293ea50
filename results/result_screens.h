#pragma once
// Puts the result screens over the table: the winner sheet, and the round result above it, both
// hidden until a result arrives.
#include <memory>

#include "engine/node.h"
#include "results/result_table.h"

namespace results {

void buildResultScreens(engine::Node& parent, std::shared_ptr<ResultTable> table);

}  // namespace results
