// Identifiers a stranger must not guess: each has its alphabet and length, draws do not repeat,
// and every character of the alphabet turns up (a pick that favoured or skipped some would show).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "server/random_ids.h"

namespace server {
namespace {

TEST(RandomIds, CodesAndHexHaveTheirAlphabetLengthAndDoNotRepeat) {
    const std::string hex = "0123456789abcdef";
    const std::string code = kJoinCodeAlphabet;
    struct Case {
        const char* name;
        std::string (*make)(size_t);
        size_t length;
        const std::string& alphabet;
    };
    const Case cases[] = {
        {"join code", randomJoinCode, 6, code}, {"player id", randomHex, 24, hex}, {"sid", randomHex, 20, hex}};
    constexpr int kDraws = 4000;
    for (const Case& c : cases) {
        std::set<std::string> seen;
        std::map<char, int> counts;
        for (int i = 0; i < kDraws; ++i) {
            const std::string id = c.make(c.length);
            ASSERT_EQ(id.size(), c.length) << c.name;
            for (char ch : id) {
                ASSERT_NE(c.alphabet.find(ch), std::string::npos) << c.name << ": " << id;
                ++counts[ch];
            }
            seen.insert(id);
        }
        // 4,000 draws in 32^6 collide with a chance below one in 130: allow one.
        EXPECT_GE(seen.size(), static_cast<size_t>(kDraws - 1)) << c.name;
        // Every character is drawn about draws * length / alphabet times (750 or more here); a
        // quarter of that is far out of reach of chance for a fair pick.
        const double expected = static_cast<double>(kDraws) * c.length / c.alphabet.size();
        for (char ch : c.alphabet) EXPECT_GT(counts[ch], expected / 4) << c.name << " '" << ch << "'";
    }
}

TEST(RandomIds, IntegersCoverTheirWholeRangeAndNothingElse) {
    struct Case {
        int low, high;
    };
    for (const Case c : {Case{1, 12}, Case{0, 0}, Case{-3, 3}, Case{50, 200}}) {
        std::set<int> seen;
        for (int i = 0; i < 3000; ++i) {
            const int v = randomInt(c.low, c.high);
            ASSERT_GE(v, c.low);
            ASSERT_LE(v, c.high);
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.high - c.low + 1)) << c.low << ".." << c.high;
    }
}

}  // namespace
}  // namespace server
