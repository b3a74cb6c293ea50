#pragma once
// A scripted player for kiosks, demonstrations and screenshots: it presses the listed buttons one
// per second, exactly as the player's taps would: "facebook" on the login screen once the splash
// has gone, then on the dashboard ("FreePlay", "Premium", "buddies" ...) and the table selection
// over it ("4", "gifts", "bet2", "join", "code=AB12", "play" ...) or whichever pop-up is open ("request",
// "next", "star3", "close" ...). Anywhere in the game, also at the table, "tap:Name" presses the
// visible button of that name (or puts the keys in that text field), "type:text" types into the focused field and
// "key:right" (left, up, down, enter, esc) presses a key; "wait:2.5" waits that many seconds. A step whose screen does
// not come within kStepWaitSeconds is logged and skipped.
#include <functional>
#include <string>
#include <vector>

#include "engine/node.h"

class LobbyScript : public engine::Node {
public:
    static constexpr float kStepWaitSeconds = 15;

    explicit LobbyScript(std::vector<std::string> steps) : steps_(std::move(steps)) {}

    // One step: screens of later layers first (see extraSteps), then the open table selection
    // if it knows it, else the dashboard.
    static void Press(const std::string& step);
    // A "tap:", "type:" or "key:" step; false when it found nothing to press.
    static bool PressAnywhere(const std::string& step);
    // Steps of screens above the lobby (the stores, the roulette ...): true when taken.
    static inline std::function<bool(const std::string& step)> extraSteps;

    void onStart() override;

private:
    // The visible button or text field of that name.
    static engine::NodePtr visibleNode(const std::string& name);
    engine::Routine run();
    std::vector<std::string> steps_;
};
