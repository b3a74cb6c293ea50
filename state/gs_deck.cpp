// The deck operation of GS: the 106 cards built from the face pictures it loaded at start.
#include "engine/log.h"
#include "state/gs.h"

void GS::ShuffleCardAssign() {
    // The joker's face must carry a "j" in its name, or the two jokers would not come out as
    // 1-j-1 and 2-j-2 and every joker named by the server would be missing from the pool.
    CardSprite joker = cards::namedJokerPicture();
    const engine::SpritePtr face = assets.ExtraCard.size() > 1 ? assets.ExtraCard[1] : nullptr;
    if (face && face->name.find('j') != std::string::npos) {
        joker = CardSprite{face->name, face};
    } else {
        engine::Log::warning("GS: no joker face in ExtraCard[1]; the jokers get no picture");
    }
    cards::ShuffleCardAssign(assets.OriginalCard, joker, assets.cardRandom, assets.totalCards,
                             assets.totalParmanentCards);
}
