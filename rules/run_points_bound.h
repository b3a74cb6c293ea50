#pragma once
// The most points a run can bring, known before the checks judge it: the finder skips judging a
// long run when shorter runs already reach this much.

namespace rules {

// The naturals of one run, all of one suit: how many aces, and the lowest and highest other value.
struct RunNaturals {
    int aces = 0;
    int lowest = 15;
    int highest = 0;
    void add(int value);
};

// A valid run of `cards` cards shows that many consecutive values up to 14 holding every natural
// (an ace at 1 or at 14), jokers making up the rest, each card counting as a spread card does.
// The most such a run brings, or -1 when none holds these naturals.
int runPointsBound(const RunNaturals& naturals, int cards);

}  // namespace rules
