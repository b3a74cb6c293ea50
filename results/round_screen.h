#pragma once
// RoundScreen: the end of a round over the table. It names the round's winner, gathers every
// other seat's cards into the middle while the count adds them up, ends each seat's row on the
// server's deadwood, then hands over to the winner sheet; meanwhile it counts down to the next
// round on its own line, on the sheet's and on the table's. A long count (full hands of three
// losers) runs faster so that the sheet is still read before the next round.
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
    // The next round (or another table) begins: nothing of this result may run on over it. The
    // countdown stops; a count still running hands over at once (the sheet gets the result and
    // the table is cleared now rather than under the next round's countdown or deal), leaving
    // the sheet up only when it holds the game's final result.
    void endNow();
    // The player left the table: the count and the countdown stop where they are, nothing is
    // handed over.
    void stop();
    bool counting() const { return counting_.running(); }

    void onAwake() override;
    void onDisable() override;
    void onDestroy() override;
    // The game's winner can arrive between two ticks of the countdown: its line changes at once.
    void update() override;

    // The deadwood the server gives for one entry of the result: the last element of "points"
    // (a number or a string holding one), else its "deadwood"; nothing when neither is there.
    static std::optional<int> serverDeadwood(const nlohmann::json& entry);

    // How fast the count runs: 1 when a count of `countSeconds` at its own pace ends with time
    // left to read the sheet before the countdown of `countdownSeconds` closes it (3 s, or half
    // the countdown when it is shorter), else the share of its pace that ends it then.
    static float countPace(float countSeconds, int countdownSeconds);
    // The length at its own pace of a count of these hands (cards of each counted seat).
    static float countSeconds(const std::vector<size_t>& hands);

private:
    engine::Routine startDedwoodAnim();
    void handOver();
    engine::RoutineHandle counting_, opening_;
};
