// RobotMove against the rules as stated in words (meld_oracle), over random groups and hits from
// the double deck with a fixed seed. Every disagreement must belong to one of the known classes
// below, and every known class must still occur, so the list stays true.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "rules/robot_move.h"
#include "tests/cards/card_fixture.h"
#include "tests/rules/meld_oracle.h"
#include "tests/rules/random_groups.h"

using oracle::Face;
using testing_cards::makeCards;
using testing_cards::RandomGroups;

namespace {

constexpr unsigned kSeed = 20261222;
constexpr int kGroups = 4000;
constexpr int kHits = 4000;

// The highest rank among the naturals that are not aces, and whether an ace is among them.
std::pair<int, bool> topAndAce(const std::vector<Face>& g) {
    int top = 0;
    bool ace = false;
    for (const auto& f : g) {
        if (f.joker) continue;
        if (f.rank == 1) ace = true;
        else top = std::max(top, f.rank);
    }
    return {top, ace};
}

enum class Known {
    // The checks count an ace high exactly when the highest natural is a queen or a king. Runs
    // that need the ace low up to a natural queen or king (A..Q with jokers in the gaps) are
    // refused.
    AceLowBelowNaturalQueenOrKing,
    // ...and runs that need the ace high above a natural jack or lower (J, joker, joker, A) too.
    AceHighAboveNaturalJackOrLower,
    // A joker is let onto a trio of three naturals, making a trio of four with one joker.
    JokerOntoPlainTrio,
};

const char* nameOf(Known k) {
    switch (k) {
        case Known::AceLowBelowNaturalQueenOrKing: return "ace low below a natural queen or king";
        case Known::AceHighAboveNaturalJackOrLower: return "ace high above a natural jack or lower";
        case Known::JokerOntoPlainTrio: return "joker onto a trio of three naturals";
    }
    return "";
}

// Which known class explains the checks refusing an impure group the words accept.
std::optional<Known> explainRefusedRun(const std::vector<Face>& g) {
    auto [top, ace] = topAndAce(g);
    if (!ace) return std::nullopt;
    if (top >= 12) return Known::AceLowBelowNaturalQueenOrKing;
    return Known::AceHighAboveNaturalJackOrLower;
}

std::optional<Known> explainAcceptedHit(const std::vector<Face>& spread, const Face& hit) {
    const bool plainTrio = spread.size() == 3 && oracle::isTrio(spread) &&
                           std::none_of(spread.begin(), spread.end(), [](const Face& f) { return f.joker; });
    if (hit.joker && plainTrio) return Known::JokerOntoPlainTrio;
    return std::nullopt;
}

std::string text(const std::vector<std::string>& cards) {
    std::string out;
    for (const auto& c : cards) out += c + " ";
    return out;
}

class Tally {
public:
    void expectKnown(std::optional<Known> k, const std::string& what) {
        if (!k) {
            ADD_FAILURE() << "unexplained disagreement: " << what;
            return;
        }
        ++seen_[*k];
    }
    void expectSeen(std::initializer_list<Known> classes) const {
        for (Known k : classes) EXPECT_GT(seen_.count(k), 0u) << "class no longer met: " << nameOf(k);
    }

private:
    std::map<Known, int> seen_;
};

// Earlier checks on parts of the group, as the table makes while the player picks cards, leave
// marks (aces high, jokers standing in) that the next check has to read through.
void markByEarlierPicks(const RobotMove& robot, const CardList& cards, std::mt19937& rng) {
    for (int round = 0; round < 3; ++round) {
        CardList part;
        for (const auto& c : cards)
            if (rng() % 2) part.push_back(c);
        if (part.size() >= 2) robot.classify(part);
    }
}

void compareGroups(bool marked, int count) {
    RandomGroups gen(kSeed);
    std::mt19937 rng(kSeed + 1);
    RobotMove robot;
    Tally tally;
    for (int i = 0; i < count; ++i) {
        const auto group = gen.group();
        const auto faces = oracle::facesOf(makeCards(group));
        auto fresh = [&] {
            CardList cards = makeCards(group);
            if (marked) markByEarlierPicks(robot, cards, rng);
            return cards;
        };
        CardList a = fresh();
        EXPECT_EQ(robot.isValidSequence(a), oracle::isPure(faces)) << text(group);
        CardList b = fresh();
        if (robot.isValidImpureSequence(b, true) != oracle::isImpure(faces)) {
            EXPECT_TRUE(oracle::isImpure(faces)) << "accepted: " << text(group);
            tally.expectKnown(explainRefusedRun(faces), "impure " + text(group));
        }
        CardList d = fresh();
        EXPECT_EQ(robot.isValidTrios(d), oracle::isTrio(faces)) << text(group);
        CardList e = fresh();
        const bool spread = group.size() >= 3 && robot.classify(e) != GroupType::None;
        if (spread != oracle::isSpread(faces)) {
            EXPECT_TRUE(oracle::isSpread(faces)) << "accepted: " << text(group);
            tally.expectKnown(explainRefusedRun(faces), "spread " + text(group));
        }
    }
    tally.expectSeen({Known::AceLowBelowNaturalQueenOrKing, Known::AceHighAboveNaturalJackOrLower});
}

void compareHits(bool marked, int count) {
    RandomGroups gen(kSeed + 2);
    std::mt19937 rng(kSeed + 3);
    RobotMove robot;
    Tally tally;
    for (int i = 0; i < count; ++i) {
        const auto spreadText = gen.spread();
        const auto hitText = gen.hitFor(spreadText);
        auto all = spreadText;
        all.push_back(hitText);
        CardList cards = makeCards(all);
        const auto faces = oracle::facesOf(cards);
        CardRef hit = cards.back();
        cards.pop_back();
        if (marked) {
            // The player tried the hit card in other groups first; the spread was laid by the
            // player, judged and sent with its jokers reset, as the table does.
            CardList tried{hit};
            for (int k = 0; k < 3; ++k) tried.push_back(makeCards({gen.hitFor(spreadText)})[0]);
            markByEarlierPicks(robot, tried, rng);
            CardList laid = cards;
            robot.classify(laid);
            for (auto& c : cards)
                if (c->isJoker()) c->setJokerDefaultDetail();
            if (hit->isJoker()) hit->setJokerDefaultDetail();
        }
        const std::vector<Face> spreadFaces(faces.begin(), faces.end() - 1);
        const bool legal = robot.isLegalHit(cards, hit);
        if (legal != oracle::isLegalHit(spreadFaces, faces.back())) {
            const std::string what = text(spreadText) + "+ " + hitText;
            EXPECT_TRUE(legal) << "refused: " << what;
            tally.expectKnown(explainAcceptedHit(spreadFaces, faces.back()), what);
        }
    }
    tally.expectSeen({Known::JokerOntoPlainTrio});
}

}  // namespace

TEST(MeldPropertyTest, GroupsAgreeWithTheRulesSaveKnownClasses) { compareGroups(false, kGroups); }

TEST(MeldPropertyTest, GroupsMarkedByEarlierChecksAgreeToo) { compareGroups(true, kGroups / 2); }

TEST(MeldPropertyTest, HitsAgreeWithTheRulesSaveKnownClasses) { compareHits(false, kHits); }

TEST(MeldPropertyTest, HitsOnMarkedCardsAgreeToo) { compareHits(true, kHits / 2); }

TEST(MeldPropertyTest, KnownClassesByExample) {
    // One example of each class, checked both ways so the test above cannot drift silently.
    RobotMove robot;
    struct Case {
        std::vector<std::string> group;
        Known known;
    };
    const std::vector<Case> refused = {
        {{"l-1", "l-2", "l-3", "l-4", "l-5", "l-7", "l-8", "l-9", "l-10", "l-11", "l-12", "joker"},
         Known::AceLowBelowNaturalQueenOrKing},
        {{"l-1", "l-11", "joker", "joker"}, Known::AceHighAboveNaturalJackOrLower},
    };
    for (const auto& c : refused) {
        CardList cards = makeCards(c.group);
        const auto faces = oracle::facesOf(cards);
        EXPECT_TRUE(oracle::isImpure(faces));
        EXPECT_FALSE(robot.isValidImpureSequence(cards, true));
        EXPECT_EQ(explainRefusedRun(faces), c.known);
    }
    CardList trio = makeCards({"l-7", "k-7", "c-7", "joker"});
    CardRef joker = trio.back();
    trio.pop_back();
    const auto faces = oracle::facesOf(trio);
    EXPECT_FALSE(oracle::isLegalHit(faces, oracle::faceOf(*joker)));
    EXPECT_TRUE(robot.isLegalHit(trio, joker));
    EXPECT_EQ(explainAcceptedHit(faces, oracle::faceOf(*joker)), Known::JokerOntoPlainTrio);
}
