#pragma once
// WinPlayerRend: one row of the score sheet (the header of names, a hand, or the total): a label
// and one text per player column, of which the first `count` are shown.
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/ui/text.h"

class WinPlayerRend : public engine::Node {
public:
    static constexpr int kColumns = 4;
    static constexpr float kWidth = 900;

    std::vector<engine::Ref<engine::Text>> txt;
    engine::Ref<engine::Text> handsText;

    void SetPlayer(int count);
    void SetPlayerName(int index, const std::string& name);
    void SetPlayerScore(int index, const std::string& score);
    // Row height; the texts follow it.
    void setRowHeight(float height);

    void onAwake() override;
};
