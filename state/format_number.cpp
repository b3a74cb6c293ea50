/*
 * Formats counts for display, choosing by size between a shortened form with a unit letter and
 * full digits in groups. Only positive amounts are shortened; negative ones of any size keep all
 * their digits.
 */
#include "state/format_number.h"

namespace {

std::string grouped(int64_t num) {
    // Work on the magnitude as unsigned so INT64_MIN has one too.
    uint64_t magnitude = num < 0 ? 0 - static_cast<uint64_t>(num) : static_cast<uint64_t>(num);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes wherever a multiple of three digits is left: "1234567" gets one with 6 left
        // and one with 3 left.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return num < 0 ? "-" + out : out;
}

// num / unit with at most two decimals; integer arithmetic keeps the rounding exact.
std::string scaled(int64_t num, int64_t unit, const char* suffix) {
    // Expects a positive `num`. For 1,234,567 in millions the step is 10,000, and (1,234,567 +
    // 5,000) / 10,000 = 123 hundredths, giving "1.23M".
    const uint64_t step = static_cast<uint64_t>(unit) / 100;
    const uint64_t hundredths = (static_cast<uint64_t>(num) + step / 2) / step;
    std::string text = std::to_string(hundredths / 100);
    const unsigned fraction = static_cast<unsigned>(hundredths % 100);
    if (fraction != 0) {
        text += '.';
        text += static_cast<char>('0' + fraction / 10);
        // 150 hundredths give "1.5", while 105 keep their inner zero as "1.05".
        if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
    }
    return text + suffix;
}

}  // namespace

std::string FormatNumber(int64_t num) {
    if (num > 999'999'999'999LL) return scaled(num, 1'000'000'000'000LL, "T");
    if (num > 999'999'999LL) return scaled(num, 1'000'000'000LL, "B");
    if (num >= 1'000'000LL) return scaled(num, 1'000'000LL, "M");
    return grouped(num);
}

std::string CountOf(int64_t num, const std::string& noun) {
    return FormatNumber(num) + " " + noun + (num == 1 ? "" : "s");
}
