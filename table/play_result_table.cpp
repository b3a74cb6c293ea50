#include "table/play_result_table.h"

#include <algorithm>

#include "protocol/card_wire_name.h"
#include "results/winner_ui.h"
#include "table/play_ui.h"

namespace table {

namespace {

class SeatView : public results::ResultSeat {
public:
    explicit SeatView(std::shared_ptr<HUDPlayer> seat) : seat_(std::move(seat)) {}

    int seatIndex() const override { return seat_->_player.si; }
    std::string playerId() const override { return seat_->_player._id; }
    std::string shownName() const override { return seat_->_player.username; }
    bool isLocalUser() const override { return seat_->isLocalUser(); }
    engine::SpritePtr picture() const override {
        auto pic = seat_->_profileImg.lock();
        return pic ? pic->loadedPic() : nullptr;
    }
    // The hand the result counts: none once the table was cleared (a new round's cards are not it).
    std::vector<std::shared_ptr<engine::Node>> cardViews() const override {
        std::vector<std::shared_ptr<engine::Node>> out;
        if (PlayUI::Inst && PlayUI::Inst->clearedSinceResult()) return out;
        for (auto& c : seat_->playerCardList())
            if (!c->isPendingDestroy()) out.push_back(c);
        return out;
    }
    int cardValue(const engine::Node& view) const override {
        auto* cell = dynamic_cast<const CardCell*>(&view);
        return cell && cell->_card ? cell->_card->card_value : 0;
    }
    void showCardFace(engine::Node& view) override {
        if (auto* cell = dynamic_cast<CardCell*>(&view)) {
            cell->ShowFace();
            cell->setCardColor(engine::Color::white());
        }
    }
    // Cards that already carry a name keep it; the face-down ones take the names left over.
    void revealHand(const std::vector<std::string>& names) override {
        auto* play = PlayUI::Inst;
        if (!play || names.empty()) return;
        std::vector<std::string> left = names;
        std::vector<std::shared_ptr<CardCell>> blank;
        for (auto& c : seat_->playerCardList()) {
            auto it = c->_card ? std::find(left.begin(), left.end(), transport::wireName(*c->_card)) : left.end();
            if (c->_card && c->_card->setNumber != 0 && it != left.end()) left.erase(it);
            else blank.push_back(c);
        }
        for (size_t i = 0; i < blank.size() && i < left.size(); ++i) {
            CardRef record = play->getCard(left[i]);
            if (record) blank[i]->setCard(record);
        }
    }
    void showLoserTag(bool value) override { seat_->showLoserTag(value); }
    int playerRoundDeadwood() const override { return seat_->playerRoundDeadwood; }
    void setPlayerRoundDeadwood(int deadwood) override { seat_->playerRoundDeadwood = deadwood; }
    void addChips(int64_t chips) override {
        seat_->_player.userchips += chips;
        seat_->ShowPlayerChip();
    }

private:
    std::shared_ptr<HUDPlayer> seat_;
};

}  // namespace

std::vector<std::shared_ptr<results::ResultSeat>> PlayResultTable::seats() const {
    std::vector<std::shared_ptr<results::ResultSeat>> out;
    if (!PlayUI::Inst) return out;
    for (auto& r : PlayUI::Inst->Players_)
        if (auto s = r.lock(); s && !s->isPendingDestroy()) out.push_back(std::make_shared<SeatView>(s));
    return out;
}

void PlayResultTable::SetCountDownWaitLbl(const std::string& str, bool isActive) {
    auto* play = PlayUI::Inst;
    if (!play) return;
    // The result's count is over: a player who left meanwhile is missing from the next game.
    if (!isActive && play->nextGameMissesPlayers()) play->showMissingPlayers();
    else play->SetCountDownWaitLbl(str, isActive);
}

void PlayResultTable::enableTouches() {
    if (PlayUI::Inst)
        if (auto e = PlayUI::Inst->EventSystemObj.lock()) e->setActive(true);
}

void PlayResultTable::WinDeclare() {
    auto* play = PlayUI::Inst;
    if (!play) return;
    // The count of a result ends here. When the table was cleared meanwhile (the game's winner
    // declared the end already, or the next round is being dealt) the sheet opens over the table
    // as it is now: clearing it would take the new round's hand.
    if (play->clearedSinceResult()) {
        if (WinnerUI::Inst) WinnerUI::Inst->OpenScreen();
        return;
    }
    play->WinDeclare();
}

void PlayResultTable::setPotText(const std::string& text) {
    if (PlayUI::Inst)
        if (auto t = PlayUI::Inst->potAmountTxt.lock()) t->setText(text);
}

}  // namespace table
