#pragma once
// The spread finder as it stood before the plan that keeps one card back shared one search of the
// whole hand: one search per card left out. The tests hold the product to its plans, tie-breaks
// included, on every hand they try.
#include <optional>

#include "rules/spread_finder.h"

namespace reference {

std::optional<rules::SpreadPlan> findBestSpreads(const CardList& hand, int threshold);
std::optional<rules::SpreadPlan> findBestSpreadsKeepingOne(const CardList& hand, int threshold);

}  // namespace reference
