#pragma once
// RateUs: the pop-up that asks for a rating of the game: five stars to light and a button that
// opens the store page. The dashboard shows it once a run to a player who has played a few
// games and has not rated in the last week.
#include <chrono>
#include <memory>
#include <string>

#include "engine/color.h"
#include "engine/node.h"
#include "engine/ui/text.h"

class RateUs : public engine::Node {
public:
    static inline engine::Ref<RateUs> Inst;
    // Games a player has played before being asked.
    static constexpr int kGamesBeforeAsking = 5;

    static std::shared_ptr<engine::Node> Create(engine::Node& parent);
    // At start: a "rateDate" 8 or more calendar days back is forgotten with "rate".
    static void ForgetOldRating(std::chrono::system_clock::time_point now);
    // Whether the player is one to ask (not rated lately, enough games played).
    static bool ShouldAsk();
    // Hands the store page to the browser and tells the player either way: on a computer the
    // page opens in another window, or not at all when there is no browser.
    static void OpenStorePage(const std::string& link);

    engine::Ref<engine::Text> star[5];
    engine::Ref<engine::Node> starShadow[5];
    engine::Color _clr[2];
    engine::Ref<engine::Node> _blurBG;

    void OnStarClick(int _star);
    void OnrateUsClick(const std::string& str);

    void onAwake() override;
    void onStart() override;

private:
    bool closing_ = false;
};
