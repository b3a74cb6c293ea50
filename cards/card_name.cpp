/*
 * Parses and builds card names. parseCardName checks the shape, deck, suit and rank in turn and
 * gives nothing at the first mismatch; formatCardName joins the parts it is given without checking
 * them.
 */
#include "cards/card_name.h"

#include <charconv>

namespace cards {

std::optional<CardNameParts> parseCardName(std::string_view name) {
    if (name.size() < 5 || name.size() > 6 || name[1] != '-' || name[3] != '-') return std::nullopt;
    if (name[0] != '1' && name[0] != '2') return std::nullopt;
    auto suit = suitFromLetter(name[2]);
    if (!suit) return std::nullopt;
    std::string_view rankText = name.substr(4);
    // Rejects "1-l-05", so each card has one spelling.
    if (rankText.front() == '0') return std::nullopt;
    std::int32_t rank = 0;
    auto [end, ec] = std::from_chars(rankText.data(), rankText.data() + rankText.size(), rank);
    // from_chars stops at the first non-digit, so "1-l-1x" fails on the end test.
    if (ec != std::errc() || end != rankText.data() + rankText.size()) return std::nullopt;
    std::int32_t setNumber = name[0] - '0';
    if (*suit == CardType::j) {
        if (rank != setNumber) return std::nullopt;
    } else if (rank < 1 || rank > 13) {
        return std::nullopt;
    }
    return CardNameParts{setNumber, *suit, rank};
}

std::string formatCardName(std::int32_t setNumber, CardType suit, std::int32_t rank) {
    return std::to_string(setNumber) + '-' + suitLetter(suit) + '-' + std::to_string(rank);
}

}  // namespace cards
