/*
 * Draws the title picture from back to front under the given parent: the felt, a gold line around
 * it, the fanned cards and then the words. Later children cover earlier ones, so the order of the
 * calls is part of the picture.
 */
#include "screens/title_art.h"

#include <cmath>
#include <numbers>
#include <string>

#include "screens/style.h"

namespace screens {

namespace {

constexpr float kCardW = 150, kCardH = 210;

// A run of hearts, as a player lays a spread, fanned around a point below the cards.
void addCardFan(engine::Node& parent) {
    auto fan = parent.addChild<engine::Node>("CardFan");
    fan->setLocalPosition(-310, -10);
    const char* cards[] = {"l-9", "l-10", "l-11", "l-12", "l-13"};
    // The tilts run 30, 15, 0, -15 and -30 degrees, and the middle card's centre lies at y = -290
    // + 320 = 30.
    const float pivotY = -290, radius = 320, step = 15;
    for (int i = 0; i < 5; ++i) {
        const auto sprite = optionalSprite("Cards/", cards[i]);
        // A card without its picture is left out with its shadow; the others keep their places,
        // which depend on i alone.
        if (!sprite) continue;
        const float degrees = step * static_cast<float>(2 - i);  // leftmost card leans left
        const float rad = degrees * std::numbers::pi_v<float> / 180;
        // For the first card, 30 degrees gives x = -160 and y of about -13; the last one mirrors
        // it at x = 160.
        const float x = -radius * std::sin(rad), y = pivotY + radius * std::cos(rad);
        // Added before its card, so it lies under that card but over the previous one.
        auto shadow = addPanel(*fan, std::string("Shadow") + cards[i], x + 6, y - 8, kCardW, kCardH,
                               engine::Color::rgba8(0, 0, 0, 70), 12);
        shadow->setLocalEulerAngles({0, 0, degrees});
        shadow->setRaycastTarget(false);
        auto card = fan->addChild<engine::Image>(cards[i]);
        card->setSprite(sprite);
        card->setSize(kCardW, kCardH);
        card->setLocalPosition(x, y);
        card->setLocalEulerAngles({0, 0, degrees});
        card->setRaycastTarget(false);
    }
}

}  // namespace

void addTitleArt(engine::Node& parent) {
    addPanel(parent, "Felt", 0, 0, 1280, 720, palette::felt, 0);
    // A thin gold line inset from the edge, like the border of a card table.
    addPanel(parent, "Rail", 0, 0, 1236, 676, palette::gold.withAlpha(0.45f), 30)->setRaycastTarget(false);
    // Smaller than the rail by 4 each way, so a gold rim 2 wide stays visible; the radius is 2
    // less to match.
    addPanel(parent, "Cloth", 0, 0, 1232, 672, palette::felt, 28)->setRaycastTarget(false);
    addCardFan(parent);

    auto title = addLabel(parent, "Title", "Tonk Table", kTitleColumnX, 200, 600, 110, 84, palette::gold);
    title->setBold(true);
    addLabel(parent, "Tagline", "Spreads, hits and layoffs for two or four players", kTitleColumnX, 128, 600, 40, 24,
             palette::textDim);
    addPanel(parent, "Rule", kTitleColumnX, 90, 140, 4, palette::gold, 2)->setRaycastTarget(false);
}

}  // namespace screens
