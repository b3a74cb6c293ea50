/*
 * Sets out, one table per type, what the field readers return for a key in a parsed JSON value.
 * The default is used only when the key is absent or the value is not an object. A key that is
 * present but unusable gives 0 or false instead, and the string reader turns other types into
 * their JSON text.
 */
#include "state/field_readers.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

struct StringCase {
    const char* doc;
    const char* expected;
};

TEST(FieldReaders, StringTable) {
    // Quote characters are stripped from the ends, so a text of three quotes becomes empty. A null
    // becomes the word "null", and keys are matched with their case.
    const StringCase cases[] = {
        {R"({"a":"abc"})", "abc"},
        {R"({"a":"\"quoted\""})", "quoted"},
        {R"({"a":"\"\"\""})", ""},
        {R"({"a":42})", "42"},
        {R"({"a":-7.5})", "-7.5"},
        {R"({"a":true})", "true"},
        {R"({"a":null})", "null"},
        {R"({"a":{"b":1}})", R"({"b":1})"},
        {R"({"a":[1,"x"]})", R"([1,"x"])"},
        {R"({"a":"héllo"})", "héllo"},
        {R"({})", "dflt"},
        {R"({"A":"case"})", "dflt"},
        {R"([1,2])", "dflt"},
        {R"("text")", "dflt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(STRING_ParseAndGetValue(json::parse(c.doc), "a", "dflt"), c.expected) << c.doc;
    }
}

// The int and long tables share this type, so the expected value is 64 bits wide.
struct IntCase {
    const char* doc;
    int64_t expected;
};

TEST(FieldReaders, IntTable) {
    // Spaces around the digits and a leading plus are accepted. Fractions are not truncated: even
    // "7.0" gives 0. So does 2147483648, one above the int range, instead of wrapping.
    const IntCase cases[] = {
        {R"({"a":"7"})", 7},
        {R"({"a":7})", 7},
        {R"({"a":-12})", -12},
        {R"({"a":" 8 "})", 8},
        {R"({"a":"+9"})", 9},
        {R"({"a":7.5})", 0},
        {R"({"a":"7.0"})", 0},
        {R"({"a":true})", 0},
        {R"({"a":null})", 0},
        {R"({"a":"x7"})", 0},
        {R"({"a":""})", 0},
        {R"({"a":"1 2"})", 0},
        {R"({"a":2147483647})", 2147483647},
        {R"({"a":2147483648})", 0},
        {R"({"a":{}})", 0},
        {R"({})", 99},
        {R"(null)", 99},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(INT_ParseAndGetValue(json::parse(c.doc), "a", 99), c.expected) << c.doc;
    }
}

TEST(FieldReaders, LongTable) {
    // The full 64-bit range is read, and one above it gives 0. The JSON parser holds 1e3 as a
    // floating-point number, so it counts as unusable although its value is whole.
    const IntCase cases[] = {
        {R"({"a":"7"})", 7},
        {R"({"a":2147483648})", 2147483648LL},
        {R"({"a":"-9223372036854775808"})", INT64_MIN},
        {R"({"a":9223372036854775807})", INT64_MAX},
        {R"({"a":"9223372036854775808"})", 0},
        {R"({"a":1e3})", 0},
        {R"({"a":false})", 0},
        {R"({})", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LONG_ParseAndGetValue(json::parse(c.doc), "a", -1), c.expected) << c.doc;
    }
}

struct BoolCase {
    const char* doc;
    bool dflt;
    bool expected;
};

// The rows with an unusable value use true as the default, so the expected false proves that the
// default was not taken.
TEST(FieldReaders, BoolTable) {
    // clang-format off
    const BoolCase cases[] = {
        {R"({"f":true})", false, true},
        {R"({"f":false})", true, false},
        {R"({"f":"true"})", true, false},
        {R"({"f":1})", true, false},
        {R"({"f":null})", true, false},
        {R"({})", true, true},
        {R"({})", false, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(BOOL_ParseAndGetValue(json::parse(c.doc), "f", c.dflt), c.expected) << c.doc;
    }
}

}  // namespace
