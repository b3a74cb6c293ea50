#pragma once
// What the round result and the winner sheet ask of the table they open over: its seats, in the
// table's order, and a few of its operations. The table screen implements it; tests give a
// stand-in, so the result screens are tried without a dealt table.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/bitmap.h"
#include "engine/node.h"

namespace results {

class ResultSeat {
public:
    virtual ~ResultSeat() = default;

    virtual int seatIndex() const = 0;  // the player's "si"
    virtual std::string playerId() const = 0;
    virtual std::string shownName() const = 0;
    virtual bool isLocalUser() const = 0;
    virtual engine::SpritePtr picture() const = 0;
    // The card views the seat holds, in order.
    virtual std::vector<std::shared_ptr<engine::Node>> cardViews() const = 0;
    // The value a card view counts in the deadwood, and turning it face up.
    virtual int cardValue(const engine::Node& view) const = 0;
    virtual void showCardFace(engine::Node& view) = 0;
    // The result names every hand: cards the seat showed face down take these names.
    virtual void revealHand(const std::vector<std::string>& names) = 0;
    virtual void showLoserTag(bool value) = 0;
    virtual int playerRoundDeadwood() const = 0;
    virtual void setPlayerRoundDeadwood(int deadwood) = 0;
    // Adds chips to the seat's player and shows the new figure.
    virtual void addChips(int64_t chips) = 0;
};

class ResultTable {
public:
    virtual ~ResultTable() = default;

    virtual std::vector<std::shared_ptr<ResultSeat>> seats() const = 0;
    // The table's waiting line.
    virtual void SetCountDownWaitLbl(const std::string& str, bool isActive) = 0;
    // Switches the table's input back on.
    virtual void enableTouches() = 0;
    // Clears the table and opens the winner sheet.
    virtual void WinDeclare() = 0;
    virtual void setPotText(const std::string& text) = 0;

    std::shared_ptr<ResultSeat> seatWithIndex(int si) const;
    std::shared_ptr<ResultSeat> seatWithId(const std::string& id) const;
};

}  // namespace results
