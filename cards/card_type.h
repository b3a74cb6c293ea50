#pragma once
// The small enumerations every card-handling layer shares: suit, what a group forms, sort order.
#include <cstdint>
#include <optional>

// The suit; `j` is also the suit of a joker in its default state. The letter is the text form.
enum class CardType : std::int32_t { j = 0, l = 1, k = 2, c = 3, f = 4 };

// What a group of cards forms.
enum class GroupType : std::int32_t { Pure = 0, Trio = 1, Impure = 2, None = 3 };

// SortAAA keeps cards of equal rank together (value, then suit); SortA23 lays out runs (suit, then
// value).
enum class SortType : std::int32_t { SortAAA = 0, SortA23 = 1 };

namespace cards {

// 'j', 'l', 'k', 'c' or 'f'.
char suitLetter(CardType type);

// The suit written with that letter, if any.
std::optional<CardType> suitFromLetter(char letter);

}  // namespace cards
