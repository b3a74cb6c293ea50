/*
 * Turns a game's state into JSON and back, and answers questions that need a walk over seats or
 * card places. Writing and reading are mirrored by hand: toJson with seatJson puts down the keys
 * that gameStateFromJson with seatFromJson looks up, so a renamed or added field has to change on
 * both sides. A phase passes through one of two tables, one for the client's text and one for the
 * saved text, and only the saved one is read back.
 */
#include "server/game/game_state.h"

#include <array>
#include <stdexcept>

namespace server::game {

using nlohmann::json;

namespace {

// Looked up by value, so the order of rows is free, but a new Phase needs a row here and in
// kSavedPhases, and both array sizes raised.
constexpr std::array<std::pair<Phase, const char*>, 7> kPhases = {{
    {Phase::Waiting, ""},
    {Phase::Countdown, "RoundTimerStarted"},
    {Phase::Gifts, "selectingDrink"},
    {Phase::Dealing, "StartDealingCard"},
    {Phase::CheckPlay, "CheckPlay"},
    {Phase::Turns, "RoundStarted"},
    {Phase::RoundOver, "winnerDeclare"},
}};

// Saved under names of their own, so a renamed client state never breaks a saved table.
constexpr std::array<std::pair<Phase, const char*>, 7> kSavedPhases = {{
    {Phase::Waiting, "waiting"},
    {Phase::Countdown, "countdown"},
    {Phase::Gifts, "gifts"},
    {Phase::Dealing, "dealing"},
    {Phase::CheckPlay, "checkPlay"},
    {Phase::Turns, "turns"},
    {Phase::RoundOver, "roundOver"},
}};

const char* savedName(Phase phase) {
    for (const auto& [p, name] : kSavedPhases)
        if (p == phase) return name;
    // Reached only by a phase without a row above; it would be saved as waiting and restored as
    // Phase::Waiting.
    return "waiting";
}

Phase phaseFromSaved(const std::string& name) {
    for (const auto& [p, saved] : kSavedPhases)
        if (name == saved) return p;
    // An unknown name stops the load instead of falling back to a default, so a game is not
    // resumed in the wrong phase.
    throw std::invalid_argument("unknown saved phase \"" + name + "\"");
}

json seatJson(const SeatGame& s) {
    return {{"inGame", s.inGame},
            {"inRound", s.inRound},
            {"asked", s.asked},
            {"checked", s.checked},
            {"choseGift", s.choseGift},
            {"drawn", s.drawn},
            {"takenFromPile", s.takenFromPile},
            {"hand", s.hand},
            {"manna", s.manna},
            {"passed", s.passed},
            {"points", s.points},
            {"total", s.total},
            {"playedGame", s.playedGame},
            {"leftGame", s.leftGame}};
}

// Keys read with at() are required and throw when missing; a field added later needs a default
// through value(), as takenFromPile has, or older saved tables no longer load.
SeatGame seatFromJson(const json& j) {
    SeatGame s;
    s.inGame = j.at("inGame").get<bool>();
    s.inRound = j.at("inRound").get<bool>();
    s.asked = j.at("asked").get<bool>();
    s.checked = j.at("checked").get<bool>();
    s.choseGift = j.at("choseGift").get<bool>();
    s.drawn = j.at("drawn").get<bool>();
    // Tables saved before the field existed restore with no card taken.
    s.takenFromPile = j.value("takenFromPile", std::string());
    s.hand = j.at("hand").get<std::vector<std::string>>();
    s.manna = j.at("manna").get<int>();
    s.passed = j.at("passed").get<bool>();
    s.points = j.at("points").get<std::vector<int>>();
    s.total = j.at("total").get<int>();
    s.playedGame = j.at("playedGame").get<bool>();
    s.leftGame = j.at("leftGame").get<bool>();
    return s;
}

}  // namespace

const char* phaseName(Phase phase) {
    for (const auto& [p, name] : kPhases)
        if (p == phase) return name;
    return "";
}

int GameState::playingCount() const {
    int count = 0;
    for (int si = 0; si < seatCount(); ++si) count += isPlaying(si) ? 1 : 0;
    return count;
}

// An index outside the seats gives false, so the -1 of "no seat" can be passed in. A seat dealt in
// that has not chosen yet counts as playing: with four dealt in and one checked, playingCount() is
// 3.
bool GameState::isPlaying(int si) const {
    if (si < 0 || si >= seatCount()) return false;
    const SeatGame& s = seats[static_cast<size_t>(si)];
    return s.inRound && !s.checked;
}

// Duplicates are kept, so a card lying in two places shows up twice. takenFromPile is left out
// because it only names a card and is not a place of its own.
std::vector<std::string> GameState::allCards() const {
    std::vector<std::string> cards(closedDeck);
    cards.insert(cards.end(), openPile.begin(), openPile.end());
    cards.insert(cards.end(), outOfPlay.begin(), outOfPlay.end());
    for (const SeatGame& s : seats) cards.insert(cards.end(), s.hand.begin(), s.hand.end());
    for (const auto& spread : spreads)
        if (spread) cards.insert(cards.end(), spread->cards.begin(), spread->cards.end());
    return cards;
}

json toJson(const GameState& state) {
    json seats = json::array();
    for (const SeatGame& s : state.seats) seats.push_back(seatJson(s));
    json spreads = json::array();
    for (const auto& spread : state.spreads) {
        if (!spread) {
            // An empty slot is written as null to hold its place: with slots 0 and 2 filled and 1
            // empty, skipping it would bring spread 2 back as number 1.
            spreads.push_back(nullptr);
            continue;
        }
        spreads.push_back({{"owner", spread->owner},
                           {"cards", spread->cards},
                           {"points", spread->points},
                           {"belowThreshold", spread->belowThreshold}});
    }
    return {{"phase", savedName(state.phase)}, {"round", state.round},
            {"starter", state.starter},        {"turn", state.turn},
            {"firstTurn", state.firstTurn},    {"pot", state.pot},
            {"closedDeck", state.closedDeck},  {"openPile", state.openPile},
            {"spreads", std::move(spreads)},   {"outOfPlay", state.outOfPlay},
            {"seats", std::move(seats)},       {"phaseSeconds", state.phaseSeconds},
            {"lastWinner", state.lastWinner}};
}

// Fills a local state, so a throw midway leaves the caller with no half-read game.
GameState gameStateFromJson(const json& doc) {
    // Starts with no seats, since the loop below appends one for each saved seat; a seat count
    // given here would leave blank seats in front of them.
    GameState state;
    state.phase = phaseFromSaved(doc.at("phase").get<std::string>());
    state.round = doc.at("round").get<int>();
    state.starter = doc.at("starter").get<int>();
    state.turn = doc.at("turn").get<int>();
    state.firstTurn = doc.at("firstTurn").get<bool>();
    state.pot = doc.at("pot").get<int64_t>();
    // Array order is the pile's order, with the top card last, so it must survive the round trip
    // or the next draw changes.
    state.closedDeck = doc.at("closedDeck").get<std::vector<std::string>>();
    state.openPile = doc.at("openPile").get<std::vector<std::string>>();
    for (const json& s : doc.at("spreads")) {
        if (s.is_null()) {
            state.spreads.emplace_back();
            continue;
        }
        Spread spread;
        spread.owner = s.at("owner").get<int>();
        spread.cards = s.at("cards").get<std::vector<std::string>>();
        spread.points = s.at("points").get<int>();
        spread.belowThreshold = s.at("belowThreshold").get<bool>();
        state.spreads.push_back(std::move(spread));
    }
    state.outOfPlay = doc.at("outOfPlay").get<std::vector<std::string>>();
    for (const json& s : doc.at("seats")) state.seats.push_back(seatFromJson(s));
    state.phaseSeconds = doc.at("phaseSeconds").get<double>();
    state.lastWinner = doc.at("lastWinner").get<int>();
    return state;
}

}  // namespace server::game
