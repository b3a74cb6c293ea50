#pragma once
// PlayerSelections: the popup in which the player picks seats, layoff value, mode, stake and, at
// chip tables, whether the game begins with gifts, before the dashboard asks for a seat; for private tables first
// Create / Join / Cancel, and the join panel with its code field.
#include <functional>
#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

class PlayerSelections : public engine::Node {
public:
    // The open instance; set when the popup is created and not cleared (check it is alive).
    static inline engine::Ref<PlayerSelections> Inst;

    // The template (GS::templates.playerSelectionPrefeb).
    static std::shared_ptr<engine::Node> Create(engine::Node& parent);

    engine::Ref<engine::Node> popup;
    engine::Ref<engine::Node> privateTable;
    engine::Ref<engine::Node> joinPopup;
    engine::Ref<engine::InputField> privateTableCode;
    engine::Ref<engine::Node> normalMode, ExpressMode;
    engine::Ref<engine::Node> _2Player, _4Player;
    engine::Ref<engine::Node> _51Check, _81Check;
    // Chip tables only: the gift choice and its marks; free tables show freeNote in its place.
    engine::Ref<engine::Node> giftChoice, _giftsCheck, _noGiftsCheck;
    engine::Ref<engine::Node> freeNote;
    // What a stake and "Play now" do at this kind of table.
    engine::Ref<engine::Text> stakeLabel, playNowHint;
    // Set by the screen that opens the popup: the table chosen (seats, mode, layoff value), and
    // the popup going away, so the screen below takes taps again.
    std::function<void(int seats, const std::string& mode, int manaa)> onPlay;
    std::function<void()> onClosed;

    int SelectedPlayer = 2;
    int manaa = 51;
    std::string mode = "normal";

    void OpenPlayerSelection();
    void OnUIClick(const std::string& str);
    void OnBetSelection(int index);
    void close();
    void cancelPrivateTable();
    void onCompleted();

    void onAwake() override;
    void onStart() override;
    void onDestroy() override;

private:
    void buildSelection();
    void buildPrivate();
    void buildJoin(engine::Node& parent);
    void join();
    void play(int64_t stake);
    void closing();
    // Whether the panels have finished scaling in or out: a press before that was meant for the
    // screen below (a double click on the dashboard's button), not for a stake.
    bool settled() const;
    bool closing_ = false;
};
