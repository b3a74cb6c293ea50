/*
 * Tables for FormatNumber, which groups or shortens amounts, and CountOf, which adds a noun in
 * singular or plural.
 */
#include "state/format_number.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    int64_t num;
    const char* text;
};

TEST(FormatNumber, Table) {
    // The unit is chosen before rounding, so 999,999,999 gives 1000M and not 1B. 1.005 has no
    // exact double, yet must round up to 1.01M. Negative numbers are grouped but not shortened,
    // and INT64_MIN has no positive counterpart to negate into.
    const Case cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {999'999, "999,999"},
        {1'000'000, "1M"},
        {1'234'567, "1.23M"},
        {1'235'000, "1.24M"},  // halves go away from zero
        {1'500'000, "1.5M"},
        {1'005'000, "1.01M"},
        {1'004'999, "1M"},
        {999'999'999, "1000M"},
        {1'000'000'000, "1B"},
        {2'340'000'000, "2.34B"},
        {999'999'999'999, "1000B"},
        {1'000'000'000'000, "1T"},
        {1'500'000'000'000, "1.5T"},
        {INT64_MAX, "9223372.04T"},
        {-5'000'000, "-5,000,000"},
        {-999, "-999"},
        {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.num), c.text) << c.num;
}

TEST(CountOf, OnlyOneTakesTheSingular) {
    EXPECT_EQ(CountOf(1, "second"), "1 second");
    EXPECT_EQ(CountOf(0, "second"), "0 seconds");
    EXPECT_EQ(CountOf(-1, "diamond"), "-1 diamonds");
    EXPECT_EQ(CountOf(2500, "chip"), "2,500 chips");
}

}  // namespace
