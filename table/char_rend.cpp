#include "table/char_rend.h"

#include "engine/resources.h"

std::shared_ptr<CharRend> CharRend::Create(engine::Node& parent) { return parent.addChild<CharRend>("CharRend"); }

void CharRend::onAwake() {
    setSize(kSize);
    setColor(engine::Color::rgba8(252, 250, 244));
    setCornerRadius(5);
    setRaycastTarget(false);
    auto number = addChild<engine::Text>("NumberText");
    number->setLocalPosition(0, 9);
    number->setSize(kSize.x, 26);
    number->setFontSize(kFont);
    number->setBold(true);
    number->setRichText(false);
    NumberText = number;
    auto icon = addChild<engine::Image>("Icon");
    icon->setLocalPosition(0, -12);
    icon->setSize(18, 18);
    icon->setPreserveAspect(true);
    icon->setRaycastTarget(false);
    Icon = icon;
    const char* suits[5] = {"j", "l", "k", "c", "f"};
    for (int i = 0; i < 5; ++i)
        if (engine::Resources::has("Suits/", suits[i]))
            suitSprites[static_cast<size_t>(i)] = engine::Resources::sprite("Suits/", suits[i]);
}

void CharRend::update() {
    if (auto text = NumberText.lock(); text && text->color() != inks[ink_]) text->setColor(inks[ink_]);
}

void CharRend::Init(const CARD& card) {
    // A joker keeps its star whatever it stands for, so a run never seems to hold a card nobody
    // laid; its rank text names the card it stands for once the spread's rules gave it one.
    const bool joker = card.isJoker();
    const auto type = static_cast<size_t>(joker ? CardType::j : card.card_type);
    if (auto icon = Icon.lock()) icon->setSprite(type < suitSprites.size() ? suitSprites[type] : nullptr);
    auto text = NumberText.lock();
    if (!text) return;
    ink_ = type < inks.size() ? type : 0;
    text->setColor(inks[ink_]);
    std::string shown = "JK";
    if (card.card_type != CardType::j) {
        int rank = card.card_rank == 14 ? 1 : card.card_rank;
        if (rank < 1 || rank > 13) rank = 1;
        shown = numberText[static_cast<size_t>(rank - 1)];
    }
    // Faces of a spread overlap: a two-letter rank ("10", "JK") is set smaller so that it stays
    // inside the part of its face left uncovered.
    text->setFontSize(shown.size() > 1 ? kSmallFont : kFont);
    text->setText(shown);
}
