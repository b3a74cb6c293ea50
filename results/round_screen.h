#pragma once
// RoundScreen: the end of a round over the table. It names the round's winner, gathers every
// other seat's cards into the middle while the count adds them up, ends each seat's row on the
// server's deadwood, then hands over to the winner sheet; meanwhile it counts down to the next
// round on its own line, on the sheet's and on the table's.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/node.h"
#include "engine/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "results/result_table.h"
#include "results/round_player.h"

class RoundScreen : public engine::Node {
public:
    static inline RoundScreen* Inst = nullptr;

    engine::Ref<engine::Text> waitingLbl;
    engine::Ref<engine::Image> _blurBG;
    engine::Ref<RoundPlayer> _player;
    std::vector<std::shared_ptr<results::ResultSeat>> gameUsers;  // the round's winner first
    int WaitTime = 10;
    bool isOpen = false;
    nlohmann::json CRoundData;
    int wonIndex = -1;  // -1 when the result names no round winner
    std::shared_ptr<results::ResultTable> table;

    engine::Routine OpenWin();
    // What the table does with "roundResult": the opening routine, then SetDetail.
    void show(const nlohmann::json& _data);
    void SetDetail(const nlohmann::json& _data);
    void onCompleteAnimations(const std::shared_ptr<engine::Node>& cell, int value);
    void Hide();
    void reset();
    bool counting() const { return counting_.running(); }

    void onAwake() override;
    void onDisable() override;
    void onDestroy() override;

    // The deadwood the server gives for one entry of the result: the last element of "points"
    // (a number or a string holding one), else its "deadwood"; nothing when neither is there.
    static std::optional<int> serverDeadwood(const nlohmann::json& entry);

private:
    engine::Routine startDedwoodAnim();
    engine::RoutineHandle counting_, opening_;
};
