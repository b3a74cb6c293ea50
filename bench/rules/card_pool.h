#pragma once
// The 106 cards, looked up by name as the table does. Each user builds its own: the rules rename
// the jokers they judge, so a shared deck would not find "1-j-1" the second time.
#include <string>
#include <vector>

#include "cards/deck.h"

class CardPool {
public:
    CardPool() {
        auto faces = cards::namedFacePictures();
        cards::ShuffleCardAssign(faces, cards::namedJokerPicture(), cards::seededRandom(1), totalCards_, permanent_);
    }
    CardList get(const std::vector<std::string>& names) const {
        CardList out;
        for (const auto& n : names) out.push_back(cards::findCardByName(permanent_, n));
        return out;
    }
    const CardList& all() const { return permanent_; }

private:
    CardList totalCards_;
    CardList permanent_;
};
