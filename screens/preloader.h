#pragma once
// Preloader: the loading overlay. At start it is the splash that waits for the connection (and
// logs a returning player in by itself); later every screen raises it while a request is out.
#include <array>
#include <functional>
#include <string>

#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class Preloader : public engine::Node {
public:
    static inline Preloader* Inst = nullptr;

    engine::Ref<engine::Node> _loaderBG;  // the overlay itself (activated and deactivated)
    engine::Ref<engine::Text> loadTxt;
    std::array<std::string, 4> loadindStr{"Loading ...", "Connecting to server", "Get active players",
                                          "Retriving active tables."};
    static constexpr const char* kNoAnswerText = "The game server does not answer. Still trying...";
    // The login screen's part once the splash has seen the connection: signInStored sends a
    // returning player's login (false when there is no screen to send it; the overlay then stays
    // up for the reply), splashEnded runs when the login screen takes over instead.
    std::function<bool()> signInStored;
    std::function<void()> splashEnded;

    // Shows the overlay with "Loading ..." and hides it after `time` seconds of game time at the
    // latest; earlier limits stay in force.
    void EnablePreloader(float time);
    void DisablePreloader() { DisableLoader(); }
    // Hides the overlay and cancels every pending limit.
    void DisableLoader();
    // The app cannot go on (it is older than the server allows): the splash stays up for good
    // with `text` in place of the spinner, and the connection wait stops.
    void HoldSplash(const std::string& text);
    bool isShowing() const;
    // The splash art (title) is up until the splash routine has seen the connection.
    bool isSplashShowing() const;

    void onAwake() override;
    void onStart() override;
    void onDestroy() override;
    void update() override;

private:
    engine::Routine splash();
    void endSplashArt();
    // The spinner and its text: under the title on the splash, in the middle of later overlays.
    void placeIndicator(bool onSplash);
    engine::Ref<engine::Node> splashArt_;
    engine::Ref<engine::Node> spinner_;       // the turning arc
    engine::Ref<engine::Node> spinnerGroup_;  // the arc over its faint track
};
