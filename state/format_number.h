#pragma once
// Short money text for chips and diamonds: 1.23M, 4.5B, 2T above a million, grouped digits below.
#include <cstdint>
#include <string>

// Uses '.' as decimal point and ',' as group separator; at most two decimals, trailing zeros
// dropped, halves rounded away from zero.
std::string FormatNumber(int64_t num);

// A count with its noun in the right number: "1 diamond", "0 diamonds", "1,200 chips".
std::string CountOf(int64_t num, const std::string& noun);
