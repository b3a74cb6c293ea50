/*
 * Builds the JSON picture of a table for one viewer from two sources: the Table for terms and
 * seated players, and its GameState for phase, hands, spreads and pot. tableSnapshot() walks the
 * seats, asks seatStatus() for each occupied one and decides there whether its cards may be shown,
 * then adds the fields of the whole table. Nothing is changed, so a snapshot can be taken in any
 * phase and once per viewer.
 */
#include "server/game/table_snapshot.h"

#include <cmath>

#include "protocol/event_codes.h"
#include "server/game/gift_catalogue.h"
#include "server/game/turn_judge.h"

namespace server::game {

using nlohmann::json;

namespace {

bool roundRunning(Phase phase) { return phase == Phase::Dealing || phase == Phase::CheckPlay || phase == Phase::Turns; }

// The order of the tests sets the precedence during a round: being out of it beats having checked,
// which beats having drawn on one's own turn.
std::string seatStatus(const GameState& state, int si) {
    const SeatGame& s = state.seats[static_cast<size_t>(si)];
    if (roundRunning(state.phase)) {
        if (!s.inRound) return "";
        if (s.checked) return "check";
        if (state.phase == Phase::Turns && si == state.turn && s.drawn) return transport::en::PPC;
        return "p";
    }
    // Between rounds of a game its players stay in it; otherwise nobody is in a round.
    return s.inGame && state.phase != Phase::Waiting ? "p" : "";
}

}  // namespace

// A released spread still yields an empty entry, because dropping it would shift the numbers of
// the spreads after it.
json hitCardsJson(const GameState& state) {
    json spreads = json::array();
    for (const auto& s : state.spreads) spreads.push_back(s ? json(s->cards) : json::array());
    return spreads;
}

json tableSnapshot(const Table& table, int viewerSeat, double timerLeft, bool showOtherHands) {
    const GameState& state = table.game;
    const bool running = roundRunning(state.phase);
    json pi = json::array();
    for (int si = 0; si < state.seatCount(); ++si) {
        const SeatedPlayer* p = table.player(si);
        // Empty seats are left out, so an element's position in "pi" is not its seat number: with
        // seats 0 and 2 taken, seat 2 is the second element.
        if (!p) continue;
        const SeatGame& s = state.seats[static_cast<size_t>(si)];
        json ui = table.playerJson(si);
        const std::string status = seatStatus(state, si);
        ui["s"] = status;
        // A viewerSeat of -1 equals no seat, so such a viewer sees no hand unless showOtherHands
        // is set. A hidden hand keeps its size: five cards become five placeholders.
        const bool shown = si == viewerSeat || showOtherHands;
        json element = {{"ui", std::move(ui)},
                        {"s", status},
                        {"drink", p->drink},
                        {"isdrink", s.choseGift ? 1 : 0},
                        {"cards", shown ? s.hand : std::vector<std::string>(s.hand.size(), kHiddenCard)},
                        {"hit", json::array()},
                        {"manna_points", s.manna}};
        // "si" marks the seats that take part in what is running now.
        if ((running && s.inRound) || (state.phase == Phase::Gifts && s.inGame)) element["si"] = si;
        pi.push_back(std::move(element));
    }
    // During a round this counts the seats still playing; in other phases it counts the occupied
    // ones.
    int active = 0;
    for (int si = 0; si < state.seatCount(); ++si)
        active += running ? (state.isPlaying(si) ? 1 : 0) : (table.player(si) ? 1 : 0);
    // The closed deck goes out as a count, never as cards. A negative turn, meaning nobody's, is
    // sent as 0, so "tos" alone does not tell it from seat 0. The timer is rounded up and kept
    // from going negative: 4.2 becomes 5 and -0.3 becomes 0.
    json gt = {{"gameType", table.terms().gameType},
               {"_id", table.id()},
               {"manaa", table.terms().manaa},
               {"_ip", table.isPrivate() ? 1 : 0},
               {"ms", table.terms().ms},
               {"bv", table.terms().bv},
               {"pv", state.pot},
               {"joinCode", table.joinCode()},
               {"mode", table.terms().mode},
               {"pi", std::move(pi)},
               {"thc", state.openPile},
               {"hitCards", hitCardsJson(state)},
               {"tst", phaseName(state.phase)},
               {"tos", state.turn < 0 ? 0 : state.turn},
               {"Timer", static_cast<int>(std::ceil(std::max(0.0, timerLeft)))},
               {"deckCount", static_cast<int>(state.closedDeck.size())},
               {"round", state.round},
               {"ap", active}};
    if (state.phase == Phase::Gifts) gt["giftList"] = giftListJson();
    return gt;
}

}  // namespace server::game
