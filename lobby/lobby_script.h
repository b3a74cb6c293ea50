#pragma once
// A scripted player for kiosks, demonstrations and screenshots: it presses the listed buttons one
// per second, exactly as the player's taps would: "facebook" on the login screen once the splash
// has gone, then on the dashboard ("FreePlay", "buddies" ...) and the table selection over it
// ("4", "bet2", "join", "code=AB12", "play" ...) or whichever pop-up is open ("request",
// "next", "star3", "close" ...). A step whose screen does not come within kStepWaitSeconds is
// logged and skipped.
#include <string>
#include <vector>

#include "engine/node.h"

class LobbyScript : public engine::Node {
public:
    static constexpr float kStepWaitSeconds = 15;

    explicit LobbyScript(std::vector<std::string> steps) : steps_(std::move(steps)) {}

    // One step: the open table selection takes it if it knows it, else the dashboard.
    static void Press(const std::string& step);

    void onStart() override;

private:
    engine::Routine run();
    std::vector<std::string> steps_;
};
