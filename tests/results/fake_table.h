/*
 * In-memory versions of the seat and table interfaces that the result screens work against. A test
 * deals cards to a seat, lets a screen run, then reads the public fields to see which calls
 * arrived. The table reacts to nothing: WinDeclare() only counts, so a test that wants the score
 * sheet open has to open it itself.
 */
#pragma once
// A stand-in table for the result screens: seats with a name, an id, a seat number and card
// views (plain nodes with a value), recording what the screens do to them.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"
#include "results/result_table.h"

namespace resultstest {

class FakeSeat : public results::ResultSeat {
public:
    // The seat number names the node and spreads the seats out: seat 0 sits at x = -400, seat 1 at
    // -150, seat 2 at 100.
    FakeSeat(engine::Node& table, int si, std::string id, std::string name, bool local)
        : si_(si), id_(std::move(id)), name_(std::move(name)), local_(local) {
        fan_ = table.addChild<engine::Node>("Seat" + std::to_string(si));
        fan_->setLocalPosition(-400 + 250 * static_cast<float>(si), 200);
    }
    // Deals face-down cards worth these values.
    void deal(const std::vector<int>& values) {
        for (int v : values) {
            auto c = fan_->addChild<engine::Node>("Card");
            c->setLocalScale(0.4f);
            values_[c.get()] = v;
        }
    }

    int seatIndex() const override { return si_; }
    std::string playerId() const override { return id_; }
    std::string shownName() const override { return name_; }
    bool isLocalUser() const override { return local_; }
    engine::SpritePtr picture() const override { return nullptr; }
    // Returns a copy of the current children, so a screen can move cards elsewhere while it walks
    // the list. A moved card no longer counts as the seat's.
    std::vector<std::shared_ptr<engine::Node>> cardViews() const override {
        return {fan_->children().begin(), fan_->children().end()};
    }
    // Looks the card up by address, not by parent, so its value can still be read after it has
    // left the seat. An unknown node is worth 0.
    int cardValue(const engine::Node& view) const override {
        auto it = values_.find(&view);
        return it == values_.end() ? 0 : it->second;
    }
    void showCardFace(engine::Node& view) override { faceUp.push_back(&view); }
    void revealHand(const std::vector<std::string>& names) override { revealed = names; }
    void showLoserTag(bool value) override { loserTag = value; }
    int playerRoundDeadwood() const override { return deadwood_; }
    void setPlayerRoundDeadwood(int d) override { deadwood_ = d; }
    void addChips(int64_t c) override { chips += c; }

    std::vector<const engine::Node*> faceUp;
    std::vector<std::string> revealed;
    bool loserTag = false;
    int64_t chips = 0;
    std::shared_ptr<engine::Node> fan_;

private:
    int si_;
    std::string id_, name_;
    bool local_;
    int deadwood_ = 0;
    std::map<const engine::Node*, int> values_;
};

class FakeTable : public results::ResultTable {
public:
    std::vector<std::shared_ptr<results::ResultSeat>> seats() const override {
        return {seatList.begin(), seatList.end()};
    }
    void SetCountDownWaitLbl(const std::string& str, bool isActive) override {
        waitingLine = str;
        waitingActive = isActive;
    }
    void enableTouches() override { ++touchesOn; }
    void WinDeclare() override { ++winDeclared; }
    void setPotText(const std::string& text) override { pot = text; }

    std::vector<std::shared_ptr<FakeSeat>> seatList;
    // The pot starts at a figure that isn't zero, so a test can tell a reset pot from an untouched
    // one.
    std::string waitingLine, pot = "500";
    bool waitingActive = false;
    // Counters, not flags, so that a second call shows up.
    int touchesOn = 0, winDeclared = 0;
};

}  // namespace resultstest
