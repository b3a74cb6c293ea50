#pragma once
// The table as the result screens see it: its seats with their card views, the waiting line,
// the input switch, the end of a round and the pot.
#include "results/result_table.h"

namespace table {

class PlayResultTable : public results::ResultTable {
public:
    std::vector<std::shared_ptr<results::ResultSeat>> seats() const override;
    void SetCountDownWaitLbl(const std::string& str, bool isActive) override;
    void enableTouches() override;
    void WinDeclare() override;
    void setPotText(const std::string& text) override;
};

}  // namespace table
