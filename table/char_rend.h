#pragma once
// CharRend: one card of a spread on the table, shown small: the suit picture and the rank in the
// suit's colour; a joker shows its star, with the rank it stands for in a run and "JK" elsewhere.
#include <array>
#include <memory>
#include <string>

#include "cards/card.h"
#include "engine/color.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class CharRend : public engine::Image {
public:
    static constexpr engine::Vec2 kSize{34, 48};
    static constexpr float kFont = 21, kSmallFont = 15;
    static std::shared_ptr<CharRend> Create(engine::Node& parent);

    engine::Ref<engine::Image> Icon;
    engine::Ref<engine::Text> NumberText;
    std::array<std::string, 13> numberText{"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    std::array<engine::SpritePtr, 5> suitSprites;  // by CardType
    // The rank's ink by CardType (the joker's first), as the deck's faces are painted: the
    // four-colour deck replaces it, and every face on the table follows at its next frame.
    static inline std::array<engine::Color, 5> inks{
        engine::Color::rgba8(200, 30, 40), engine::Color::rgba8(200, 30, 40), engine::Color::rgba8(30, 30, 36),
        engine::Color::rgba8(200, 30, 40), engine::Color::rgba8(30, 30, 36)};

    void Init(const CARD& card);

    void onAwake() override;
    void update() override;

private:
    size_t ink_ = 0;
};
