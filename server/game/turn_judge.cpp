#include "server/game/turn_judge.h"

#include <algorithm>
#include <map>
#include <set>

#include "cards/card_sort.h"
#include "protocol/card_wire_name.h"
#include "protocol/event_codes.h"
#include "rules/hit_judge.h"
#include "rules/robot_move.h"
#include "rules/spread_points.h"
#include "server/game/card_faces.h"
#include "server/game/request_fields.h"

namespace server::game {

using nlohmann::json;

namespace {

bool holds(const std::vector<std::string>& hand, const std::string& card) {
    return std::find(hand.begin(), hand.end(), card) != hand.end();
}

// The card must be in the hand: find would otherwise return end(), which erase may not be given.
// The moves therefore call holds first, and timeOut picks its card from the hand itself.
void takeOut(std::vector<std::string>& hand, const std::string& card) {
    hand.erase(std::find(hand.begin(), hand.end(), card));
}

// Only empty slots at the end may go, since a spread's index is the number clients use to hit it.
// With slots {A, empty, B, empty} the last one is dropped and B keeps number 2.
void trimReleased(std::vector<std::optional<Spread>>& spreads) {
    while (!spreads.empty() && !spreads.back()) spreads.pop_back();
}

}  // namespace

std::optional<JudgedMeld> judgeMeld(const std::vector<std::string>& names) {
    if (names.size() < 3) return std::nullopt;
    std::set<std::string> distinct(names.begin(), names.end());
    if (distinct.size() != names.size()) return std::nullopt;
    CardList group;
    std::map<const CARD*, std::string> nameOf;
    for (const std::string& name : names) {
        if (!transport::isCardName(name)) return std::nullopt;
        group.push_back(transport::cardFromWireName(name));
        nameOf[group.back().get()] = name;
    }
    const RobotMove rules;
    CardList judged = group;
    JudgedMeld meld;
    meld.kind = rules.classify(judged);
    if (meld.kind == GroupType::None) return std::nullopt;
    meld.points = rules::spreadPoints(group);
    if (meld.kind == GroupType::Trio) {
        meld.ordered = names;
    } else {
        // Runs lie lowest first, each joker where the card it stands for would be.
        cards::SortCardTypeValue(judged);
        for (const CardRef& card : judged) meld.ordered.push_back(nameOf.at(card.get()));
    }
    return meld;
}

std::optional<bool> judgeHit(const std::vector<std::string>& spread, const std::string& card) {
    if (!transport::isCardName(card)) return std::nullopt;
    return rules::judgeHit(freshCards(spread), *transport::cardFromWireName(card));
}

TurnJudge::TurnJudge(GameState& state, int threshold, bool showOtherHands, Effects& fx)
    : state_(state), threshold_(threshold), showOtherHands_(showOtherHands), fx_(fx) {}

// With a threshold of 40 and 25 points laid, this gives 15. A seat index outside the table makes
// at() throw std::out_of_range.
int TurnJudge::missingPoints(int si) const {
    const SeatGame& seat = state_.seats.at(static_cast<size_t>(si));
    return seat.passed ? 0 : std::max(0, threshold_ - seat.manna);
}

// The common gate for moves bound to the turn. The phase is tested before the turn, so a request
// between rounds is told that no round is running. draw passes false for mustHaveDrawn because it
// is the move that sets the flag.
SeatGame& TurnJudge::turnHolder(int si, bool mustHaveDrawn) {
    if (state_.phase != Phase::Turns) throw RequestError("No round is being played right now.");
    if (si != state_.turn) throw RequestError("It is not your turn.");
    SeatGame& seat = state_.seats.at(static_cast<size_t>(si));
    if (mustHaveDrawn && !seat.drawn) throw RequestError("Draw a card first.");
    return seat;
}

void TurnJudge::draw(int si, bool fromDeck) {
    SeatGame& seat = turnHolder(si, false);
    if (seat.drawn)
        throw RequestError(state_.firstTurn ? "The first turn starts with 15 cards and no draw."
                                            : "You have already drawn this turn.");
    std::vector<std::string>& source = fromDeck ? state_.closedDeck : state_.openPile;
    if (source.empty()) throw RequestError(fromDeck ? "The closed deck is empty." : "The open pile is empty.");
    const std::string card = source.back();
    source.pop_back();
    seat.hand.push_back(card);
    seat.drawn = true;
    seat.takenFromPile = fromDeck ? "" : card;
    const char* en = fromDeck ? transport::en::PPC : transport::en::PTC;
    const int deckCount = static_cast<int>(state_.closedDeck.size());
    fx_.toSeat(si, en, {{"si", si}, {"c", card}, {"deckCount", deckCount}});
    // A card from the closed deck is the drawer's secret; the open pile's top card was seen.
    const bool hide = fromDeck && !showOtherHands_;
    fx_.toOthers(si, en, {{"si", si}, {"c", hide ? kHiddenCard : card}, {"deckCount", deckCount}});
}

void TurnJudge::spread(int si, const std::vector<std::string>& meld, std::optional<int> claimedPoints) {
    SeatGame& seat = turnHolder(si, true);
    if (meld.size() < 3) throw RequestError("A spread needs at least three cards.");
    for (const std::string& card : meld)
        if (!holds(seat.hand, card)) throw RequestError("The card " + card + " is not in your hand.");
    if (std::set<std::string>(meld.begin(), meld.end()).size() != meld.size())
        throw RequestError("A card cannot be laid twice in one spread.");
    if (seat.hand.size() <= meld.size()) throw RequestError("At least one card must stay in your hand.");
    const std::optional<JudgedMeld> judged = judgeMeld(meld);
    if (!judged) throw RequestError("These cards do not form a sequence or a trio.");
    if (claimedPoints && *claimedPoints != judged->points)
        throw RequestError("This spread is worth " + std::to_string(judged->points) + " points, not " +
                           std::to_string(*claimedPoints) + ".");

    for (const std::string& card : meld) takeOut(seat.hand, card);
    Spread laid;
    laid.owner = si;
    laid.cards = judged->ordered;
    laid.points = judged->points;
    laid.belowThreshold = !seat.passed;
    seat.manna += judged->points;
    const int number = static_cast<int>(state_.spreads.size());
    state_.spreads.push_back(laid);
    if (!seat.passed && seat.manna >= threshold_) {
        // Reached: this round's spreads stay on the table for good.
        seat.passed = true;
        for (auto& s : state_.spreads)
            if (s && s->owner == si) s->belowThreshold = false;
    }
    fx_.toAll(transport::en::SPRD, {{"si", si},
                                    {"meld", judged->ordered},
                                    {"points", judged->points},
                                    {"hitIndex", number},
                                    {"manna_points", seat.manna}});
}

void TurnJudge::hit(int si, std::string card, int spreadNumber) {
    SeatGame& seat = turnHolder(si, true);
    if (!holds(seat.hand, card)) throw RequestError("The card " + card + " is not in your hand.");
    if (seat.hand.size() < 2) throw RequestError("At least one card must stay in your hand.");
    if (spreadNumber < 0 || spreadNumber >= static_cast<int>(state_.spreads.size()) ||
        !state_.spreads[static_cast<size_t>(spreadNumber)])
        throw RequestError("There is no spread number " + std::to_string(spreadNumber) + ".");
    if (seat.manna > 0 && !seat.passed)
        throw RequestError("Lay another " + std::to_string(missingPoints(si)) + " points before you hit a spread.");
    Spread& target = *state_.spreads[static_cast<size_t>(spreadNumber)];
    const std::optional<bool> front = judgeHit(target.cards, card);
    if (!front) throw RequestError("The card " + card + " does not fit this spread.");
    takeOut(seat.hand, card);
    if (*front) target.cards.insert(target.cards.begin(), card);
    else target.cards.push_back(card);
    fx_.toAll(transport::en::HIT, {{"si", si}, {"c", card}, {"hitIndex", spreadNumber}, {"hitcards", target.cards}});
}

void TurnJudge::cancelLayoff(int si) {
    if (state_.phase != Phase::Turns) throw RequestError("No round is being played right now.");
    SeatGame& seat = state_.seats.at(static_cast<size_t>(si));
    if (!seat.inRound) throw RequestError("You are not playing this round.");
    if (seat.passed) throw RequestError("Your spreads have reached the threshold and stay on the table.");
    release(si);
}

void TurnJudge::release(int si) {
    SeatGame& seat = state_.seats.at(static_cast<size_t>(si));
    json released = json::array();
    for (auto& s : state_.spreads) {
        if (!s || s->owner != si || !s->belowThreshold) continue;
        released.push_back(s->cards);
        seat.hand.insert(seat.hand.end(), s->cards.begin(), s->cards.end());
        s.reset();
    }
    trimReleased(state_.spreads);
    seat.manna = 0;
    fx_.toAll(transport::en::CANCEL_LAYOFF, {{"si", si}, {"release_layoff", std::move(released)}, {"manna_points", 0}});
}

TurnEnd TurnJudge::discard(int si, std::string card) {
    SeatGame& seat = turnHolder(si, true);
    if (!holds(seat.hand, card)) throw RequestError("The card " + card + " is not in your hand.");
    const bool below = seat.manna > 0 && !seat.passed;
    if (seat.hand.size() == 1 && below)
        throw RequestError("Lay another " + std::to_string(missingPoints(si)) +
                           " points or take your spreads back before you go out.");
    takeOut(seat.hand, card);
    state_.openPile.push_back(card);
    seat.drawn = false;
    seat.takenFromPile.clear();
    fx_.toAll(transport::en::TCD, {{"si", si}, {"c", card}});
    if (seat.hand.empty()) return TurnEnd::Won;
    if (below) release(si);
    return TurnEnd::Goes;
}

void TurnJudge::timeOut() {
    const int si = state_.turn;
    SeatGame& seat = state_.seats.at(static_cast<size_t>(si));
    std::string card;
    // Only a drawn hand gives a card up, and never its last one: a time-out does not win.
    if (seat.drawn && seat.hand.size() > 1) {
        card = *std::max_element(seat.hand.begin(), seat.hand.end(), [](const std::string& a, const std::string& b) {
            return cardValue(a) < cardValue(b);
        });
        takeOut(seat.hand, card);
        state_.openPile.push_back(card);
    }
    seat.drawn = false;
    seat.takenFromPile.clear();
    fx_.toAll(transport::en::TUT, {{"si", si}, {"ctth", card}});
    if (seat.manna > 0 && !seat.passed) release(si);
}

}  // namespace server::game
