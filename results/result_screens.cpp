/*
 * Creates both screens under one parent with shared ownership of one table, copied first, then
 * moved into the second.
 */
#include "results/result_screens.h"

#include "results/round_screen.h"
#include "results/winner_ui.h"

namespace results {

void buildResultScreens(engine::Node& parent, std::shared_ptr<ResultTable> table) {
    parent.addChild<WinnerUI>("WinnerUI")->table = table;
    parent.addChild<RoundScreen>("RoundScreen")->table = std::move(table);
}

}  // namespace results
