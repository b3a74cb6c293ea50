#pragma once
// A dealt table for the tests of spreads, hits, releases and results: the local player on seat 0
// holding named cards, an opponent on seat 1 holding face-down ("hidden") cards, and taps on the
// hand's cards as a player's finger gives them.
#include <algorithm>

#include "table_fixture.h"

namespace tabletest {

class RoundTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        GS::Inst->connection._config.NRT = 12;
    }

    // Deals `mine` (15 cards: the local player starts) and 14 hidden cards to seat 1, and gives
    // the local player the first turn.
    void dealAndStart(const std::vector<std::string>& mine, const json& extra = json::object()) {
        seat(2, 0, {1}, extra);
        std::vector<std::string> hidden(14, "hidden");
        send("SDC", {{"s", {dealEntry(0, mine), dealEntry(1, hidden)}}});
        app.advance(7);
        send("UTS", {{"nt", 0}, {"isFirstTurn", mine.size() == 15 ? 1 : 0}, {"ap", 2}});
        app.advance(0.1);
        app.server().clearEmitted();
    }

    std::shared_ptr<CardCell> cardNamed(const std::string& name) {
        for (auto* list : {&play().hand->UserCards, &play().hand->_tmpGrpList})
            for (auto& r : *list)
                if (auto c = r.lock(); c && c->_card && (c->_card->card_name == name || wire(*c->_card) == name))
                    return c;
        return nullptr;
    }
    static std::string wire(const CARD& c) { return c.isJoker() ? (c._jokerNo == 2 ? "2-j-2" : "1-j-1") : c.card_name; }
    // A tap a little left of the card's centre (cards overlap to the right), then the pick's waits.
    void tapCard(const std::string& name) {
        auto c = cardNamed(name);
        ASSERT_TRUE(c) << name << " is neither in the hand nor in the group";
        engine::Vec2 p = screenOf(*c);
        p.x -= 12;
        app.tap(p);
        app.advance(0.5);
    }
    void pick(std::initializer_list<const char*> names) {
        for (const char* n : names) tapCard(n);
    }
    // The local player lays `cards` through spread mode and the server takes them for `points`,
    // under the next spread number and with the round's points laid so far.
    void laySpread(std::initializer_list<const char*> cards, int points) {
        const int laid = play().manna_points + points;
        play().OnGamesOptions("spread");
        pick(cards);
        play().OnGamesOptions("finish");
        send("SPRD", {{"si", 0},
                      {"meld", std::vector<std::string>(cards.begin(), cards.end())},
                      {"points", points},
                      {"hitIndex", play()._spreadLists.size()},
                      {"manna_points", laid}});
    }
    std::vector<std::string> groupNames() {
        std::vector<std::string> out;
        for (auto& r : play().hand->_tmpGrpList)
            if (auto c = r.lock()) out.push_back(wire(*c->_card));
        return out;
    }
    std::vector<json> emitted(const std::string& en) { return app.server().requests(en); }
    // Card names in order, to compare a hand with a deal whatever the hand's order.
    static std::vector<std::string> sortedNames(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> spreadNames(const PairRend& p) {
        std::vector<std::string> out;
        for (auto& c : p._list) out.push_back(wire(*c));
        return out;
    }
    std::vector<std::shared_ptr<PairRend>> spreads() {
        std::vector<std::shared_ptr<PairRend>> out;
        for (auto& r : play()._spreadLists)
            if (auto s = r.lock()) out.push_back(s);
        return out;
    }
    bool finishEnabled() { return play().btnFinish->activeSelf() && play().btnFinish->interactable(); }
};

// Fifteen cards with runs and trios to pick from: hearts 10-J-Q and A-2-3, spades 5 and 7 around
// a joker, three sevens, and a few loose cards.
inline std::vector<std::string> spreadHand() {
    return {"1-l-10", "1-l-11", "1-l-12", "2-l-1", "2-l-2", "2-l-3",  "1-k-5", "1-j-1",
            "1-k-7",  "1-c-7",  "2-f-7",  "1-f-2", "2-c-9", "1-f-13", "2-k-12"};
}

}  // namespace tabletest
