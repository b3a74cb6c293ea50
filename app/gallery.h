#pragma once
// A screen showing every generated picture and each kind of widget, for artists and developers
// (`tonk-client --gallery`): the 54 card pictures, the avatars, money, gifts, interface pieces,
// and a button, an input field, a slider, a scroll bar, a recycling list, rich text, fills,
// a rounded panel and the card flip.
#include "engine/node.h"

namespace app {

class Gallery : public engine::Node {
public:
    void onAwake() override;

    // How many sprites the gallery shows (every registered generated picture).
    size_t spriteCount() const { return spriteCount_; }

private:
    void buildSprites();
    void buildWidgets();

    size_t spriteCount_ = 0;
};

}  // namespace app
