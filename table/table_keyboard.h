#pragma once
// TableKeyboard: play at the table from a desktop keyboard. Left and Right move the focus
// through the hand; Enter picks the focused card up, Left and Right then carry it along the hand,
// and Enter drops it: onto the open pile once the turn's card is drawn (the discard), else into
// the hand where it now stands. In spread mode Enter picks the card into the group as a tap does.
// D draws from the deck, O takes the open pile, S enters spread mode (and lays the group when
// pressed there), Esc backs out of a held card or of spread mode. Each key does only what the
// matching button or tap would do now. A gold frame marks the focused card once the keyboard is
// used.
#include <memory>
#include <string_view>

#include "engine/node.h"

class CardCell;
class PlayUI;

class TableKeyboard : public engine::Node {
public:
    static std::shared_ptr<TableKeyboard> Create(PlayUI& table);

    // The hand position of the focused card (-1 before the keyboard is used or with no hand).
    int focusIndex() const { return focus_; }
    bool holding() const { return held_.lock() != nullptr; }

    void onAwake() override;
    void onDisable() override;
    void update() override;
    bool acceptsFocus() const override { return true; }
    void onKeyDown(engine::Key key) override;
    void onTextInput(std::string_view utf8) override;
    bool onBackKey() override;

private:
    bool usable() const;
    std::shared_ptr<CardCell> focusedCard() const;
    void moveFocus(int step);
    void enter();
    void drop();
    void putDown();
    void placeFrame();

    engine::Ref<PlayUI> table_;  // the table it plays, which owns it
    int focus_ = -1;
    engine::Ref<CardCell> held_;
    engine::Ref<engine::Node> frame_;
};
