/*
 * Asks the player for a star rating and leads to the store page, remembering in the preferences
 * that this was done. ShouldAsk decides from the stored mark and the number of games played, and
 * ForgetOldRating removes that mark once it is old enough, so it has to run before ShouldAsk for
 * an expired rating to count as none. The popup itself lights stars on a click, and its submit
 * button writes the mark that the two checks read.
 */
#include "lobby/rate_us.h"

#include <ctime>

#include "engine/preferences.h"
#include "engine/tween.h"
#include "platform/browser.h"
#include "platform/services.h"
#include "screens/popup_shell.h"
#include "screens/style.h"
#include "state/config.h"
#include "state/gs.h"

namespace {

// Written in local time, to match localDayNumber, which also counts local days. The text has 19
// characters for a four-digit year, well within the buffer.
std::string localDateTimeText(std::chrono::system_clock::time_point t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Days since the epoch of a local calendar date.
long long localDayNumber(std::chrono::system_clock::time_point t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    std::tm midnight{};
    // Only the date fields are copied and then read as if they were UTC, so each day is exactly
    // 86400 seconds long and clock changes can't shift the count. 23:59 and 00:01 the next day are
    // one day apart.
    midnight.tm_year = local.tm_year;
    midnight.tm_mon = local.tm_mon;
    midnight.tm_mday = local.tm_mday;
    return static_cast<long long>(timegm(&midnight) / 86400);
}

}  // namespace

std::shared_ptr<engine::Node> RateUs::Create(engine::Node& parent) { return parent.addChild<RateUs>("RateUs"); }

void RateUs::ForgetOldRating(std::chrono::system_clock::time_point now) {
    auto& prefs = engine::Preferences::instance();
    const std::string stored = prefs.getString("rateDate", "");
    if (stored.empty()) return;
    // Whole calendar days count, not hours: a rating given on the 1st still holds on the 8th (7
    // days) and is forgotten on the 9th (8 days).
    const auto when = Config::parseDateTime(stored);
    // A date that cannot be read is as good as an old one.
    if (when && localDayNumber(now) - localDayNumber(*when) < 8) return;
    prefs.deleteKey("rateDate");
    prefs.deleteKey("rate");
    prefs.save();
}

bool RateUs::ShouldAsk() {
    if (!GS::Inst) return false;
    // Once submitted, the question stays away until ForgetOldRating deletes the key.
    if (engine::Preferences::instance().getInt("rate", 0) == 1) return false;
    return GS::Inst->player.myProfile.totalPlay >= kGamesBeforeAsking;
}

void RateUs::onAwake() {
    Inst = ref<RateUs>();
    setSize(1280, 720);
    _clr[0] = screens::palette::gold;
    _clr[1] = screens::palette::grey;
    auto click = [self = ref<RateUs>()](const std::string& c) {
        if (auto r = self.lock()) r->OnrateUsClick(c);
    };
    auto shell = screens::addPopup(
        *this,
        {.group = "BlurBG", .panel = "Panel", .title = "Enjoying the game?", .w = 640, .h = 420, .onClose = click});
    _blurBG = shell.group;
    auto panel = shell.panel;
    screens::addLabel(*panel, "Ask", "Tell us with a few stars.", 0, 90, 540, 50, 26);
    for (int i = 0; i < 5; ++i) {
        // Five stars 100 apart, centred on the panel: x runs from -200 to 200.
        const float x = -200.0f + 100.0f * static_cast<float>(i);
        auto shadow = screens::addPanel(*panel, "StarShadow" + std::to_string(i), x, 0, 84, 84,
                                        screens::palette::gold.withAlpha(0.25f), 42);
        shadow->setActive(false);
        starShadow[i] = shadow;
        auto b = screens::addButton(
            *panel, "Star" + std::to_string(i), std::to_string(i), "\u2605", x, 0, 80, 80, engine::Color::clear(),
            [self = ref<RateUs>()](const std::string& c) {
                // The button's id is its index as a single digit, so "3" becomes 3; this works for
                // indexes up to 9.
                if (auto r = self.lock()) r->OnStarClick(c[0] - '0');
            },
            64);
        auto label = screens::buttonLabel(*b);
        label->setColor(_clr[1]);
        star[i] = label;
    }
    screens::addButton(*panel, "SubmitBtn", "submit", "Rate now", 0, -130, 260, 70, screens::palette::green, click, 28);
}

void RateUs::onStart() {
    if (auto g = _blurBG.lock()) engine::Tween::alpha(g, 1, 0.5f);
}

void RateUs::OnStarClick(int chosen) {
    for (int i = 0; i < 5; ++i) {
        // Lights every star up to the chosen one and dims the rest: index 2 lights three stars,
        // and a later click on index 0 leaves one.
        const bool lit = i <= chosen;
        if (auto t = star[i].lock()) t->setColor(_clr[lit ? 0 : 1]);
        if (auto s = starShadow[i].lock()) s->setActive(lit);
    }
}

void RateUs::OpenStorePage(const std::string& link) {
    if (platform::Services::current().browser->open(link))
        GS::ShowToastMsg("Opening the store page in your browser...", 2);
    else GS::ShowToastMsg("No browser could be opened. Please rate the game from your store.", 2);
}

void RateUs::OnrateUsClick(const std::string& str) {
    if (closing_) return;
    if (str == "submit") {
        auto& prefs = engine::Preferences::instance();
        // Saved before the page is opened, so the rating counts as given even when no browser
        // starts.
        prefs.setInt("rate", 1);
        prefs.setString("rateDate", localDateTimeText(std::chrono::system_clock::now()));
        prefs.save();
        OpenStorePage(GS::Inst ? GS::Inst->getShareRateUrl() : std::string());
    } else if (str == "close") {
        closing_ = true;
        if (auto g = _blurBG.lock()) {
            g->setInteractable(false);
            engine::Tween::alpha(g, 0, 0.4f);
        }
        // Removal runs on its own timer and not on the end of the fade, so it also happens when
        // the group is gone.
        invoke("Destroy", 0.3f, [this] { destroy(); });
    }
}
