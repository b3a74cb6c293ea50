/*
 * Draws the banner of the round result: the winner's title and picture on top, and below them a
 * panel that counts one seat's deadwood. onAwake builds the nodes and keeps handles that the other
 * methods lock before use, so a node that is gone is skipped. For each seat SetPlayerCardsDeadwood
 * comes first, restarting the count at zero, and UpdateDedwoods then adds to it.
 */
#include "results/round_player.h"

#include "screens/style.h"

void RoundPlayer::onAwake() {
    setSize(760, 400);
    // The title, in the screen's banner: who won the round.
    auto title = screens::addLabel(*this, "UserName", "", 40, 150, 600, 64, 40, screens::palette::gold);
    title->setBold(true);
    title->setRichText(false);
    userName = title;
    auto winnerFrame = screens::addPanel(*this, "WinnerFrame", -300, 150, 68, 68, screens::palette::gold, 34);
    auto winner = winnerFrame->addChild<engine::Image>("WinnerPicture");
    winner->setSize(60, 60);
    // Half the width, which makes the picture a circle; the 68-wide frame behind it shows as a
    // gold rim 4 wide.
    winner->setCornerRadius(30);
    winner->setColor(screens::palette::panelLight);
    winnerPicture = winner;
    winnerFrame->setActive(false);
    winnerFrame_ = winnerFrame;

    // The seat being counted: its picture and name on the left, the cards arriving in the middle,
    // the running count on the right. Shown only while a seat is counted.
    auto counted = addChild<engine::Node>("Counted");
    counted_ = counted;
    screens::addPanel(*counted, "PictureFrame", -240, -10, 132, 132, screens::palette::gold, 20);
    auto picture = counted->addChild<engine::Image>("UserProfile");
    picture->setLocalPosition(-240, -10);
    picture->setSize(120, 120);
    picture->setCornerRadius(16);
    picture->setColor(screens::palette::panelLight);
    userProfile = picture;
    auto name = screens::addLabel(*counted, "SeatName", "", -240, -98, 240, 36, 24, screens::palette::text);
    // Player names go in here, so they are shown as plain text and not read as markup.
    name->setRichText(false);
    seatName = name;
    screens::addLabel(*counted, "DeadwoodCaption", "DEADWOOD", 230, 40, 260, 30, 20, screens::palette::textDim,
                      engine::TextAlign::MiddleLeft)
        ->setBold(true);
    auto count = screens::addLabel(*counted, "UserDeadwood", "0", 230, -20, 260, 90, 64, screens::palette::text,
                                   engine::TextAlign::MiddleLeft);
    count->setBold(true);
    userDeadwood = count;
    counted->setActive(false);
}

// A null winner hides the frame and leaves the picture as it was.
void RoundPlayer::showWinner(const results::ResultSeat* winner) {
    if (auto frame = winnerFrame_.lock()) frame->setActive(winner != nullptr);
    if (auto p = winnerPicture.lock(); p && winner) {
        p->setSprite(winner->picture());
        p->setColor(p->sprite() ? engine::Color::white() : screens::palette::panelLight);
    }
}

void RoundPlayer::SetPlayerCardsDeadwood(const results::ResultSeat& _player) {
    if (auto c = counted_.lock()) c->setActive(true);
    if (auto p = userProfile.lock()) {
        p->setSprite(_player.picture());
        // Set on every call because the same image serves one seat after another: a seat without a
        // picture must get the panel colour back after one that had turned it white.
        p->setColor(p->sprite() ? engine::Color::white() : screens::palette::panelLight);
    }
    if (auto n = seatName.lock()) n->setText(_player.isLocalUser() ? "You" : _player.shownName());
    UpdateDedwoods(0, true);
}

void RoundPlayer::UpdateDedwoods(int deadwood, bool isReset) {
    // With isReset the argument replaces the count, otherwise it is added: 0 with reset, then 10,
    // then 5 shows "= 15".
    _deadwood = isReset ? deadwood : _deadwood + deadwood;
    if (auto t = userDeadwood.lock()) t->setText("= " + std::to_string(_deadwood));
}

// Clears only the counting panel; the winner's title and picture stay as they are.
void RoundPlayer::reset() {
    _deadwood = 0;
    if (auto t = userDeadwood.lock()) t->setText("0");
    if (auto n = seatName.lock()) n->setText("");
    if (auto c = counted_.lock()) c->setActive(false);
}
