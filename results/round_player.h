#pragma once
// RoundPlayer: the one row of the round result that shows the seat being counted: its picture,
// its name and the running deadwood (hidden until a seat is counted). Its name line doubles as
// the screen's title, beside the round winner's picture.
#include <string>

#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "results/result_table.h"

class RoundPlayer : public engine::Node {
public:
    engine::Ref<engine::Image> userProfile;
    engine::Ref<engine::Text> userDeadwood;
    engine::Ref<engine::Text> userName;  // the title line
    engine::Ref<engine::Text> seatName;  // whose cards are being counted
    engine::Ref<engine::Image> winnerPicture;
    int _deadwood = 0;

    // The round winner's picture beside the title; none without a winner.
    void showWinner(const results::ResultSeat* winner);
    void SetPlayerCardsDeadwood(const results::ResultSeat& _player);
    void UpdateDedwoods(int deadwood, bool isReset);
    void reset();

    void onAwake() override;

private:
    engine::Ref<engine::Node> counted_, winnerFrame_;
};
