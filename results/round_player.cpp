#include "results/round_player.h"

#include "lobby/lobby_style.h"

void RoundPlayer::onAwake() {
    setSize(520, 300);
    auto title = lobby::addLabel(*this, "UserName", "", 0, 110, 720, 64, 40, lobby::palette::gold);
    title->setBold(true);
    title->setRichText(false);
    userName = title;
    lobby::addPanel(*this, "PictureFrame", -150, -20, 132, 132, lobby::palette::gold, 20);
    auto picture = addChild<engine::Image>("UserProfile");
    picture->setLocalPosition(-150, -20);
    picture->setSize(120, 120);
    picture->setCornerRadius(16);
    picture->setColor(lobby::palette::panelLight);
    userProfile = picture;
    auto name = lobby::addLabel(*this, "SeatName", "", -150, -108, 260, 36, 24, lobby::palette::text);
    name->setRichText(false);
    seatName = name;
    auto count = lobby::addLabel(*this, "UserDeadwood", "0", 110, -20, 300, 90, 64, lobby::palette::text,
                                 engine::TextAlign::MiddleLeft);
    count->setBold(true);
    userDeadwood = count;
}

void RoundPlayer::SetPlayerCardsDeadwood(const results::ResultSeat& _player) {
    if (auto p = userProfile.lock()) {
        p->setSprite(_player.picture());
        p->setColor(p->sprite() ? engine::Color::white() : lobby::palette::panelLight);
    }
    if (auto n = seatName.lock()) n->setText(_player.isLocalUser() ? "You" : _player.shownName());
    UpdateDedwoods(0, true);
}

void RoundPlayer::UpdateDedwoods(int deadwood, bool isReset) {
    _deadwood = isReset ? deadwood : _deadwood + deadwood;
    if (auto t = userDeadwood.lock()) t->setText("= " + std::to_string(_deadwood));
}

void RoundPlayer::reset() {
    _deadwood = 0;
    if (auto t = userDeadwood.lock()) t->setText("0");
    if (auto n = seatName.lock()) n->setText("");
}
