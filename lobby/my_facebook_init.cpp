/*
 * Runs the social sign-in as a chain of callbacks: login, then the profile query, then storing the
 * answer in the player's profile and the preferences, and last onProfileReady, which lets the
 * login request go out. Each step starts only from the answer to the one before. An empty profile
 * answer goes back to the login step a limited number of times.
 */
#include "lobby/my_facebook_init.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/time.h"
#include "protocol/json_input.h"
#include "screens/preloader.h"
#include "state/gs.h"

namespace {
// A network that keeps answering the profile query with nothing would otherwise loop forever.
constexpr int kMaxEmptyAnswers = 3;
}  // namespace

void MyFacebookInit::onAwake() {
    Inst = this;
    // The SDK object is shared and may have been set up before this node existed; then it only
    // needs activating, and init is not called again.
    if (sdk_->isInitialized()) {
        sdk_->activateApp();
        return;
    }
    sdk_->init([this] { InitCallback(); }, [this](bool shown) { OnGameShownChanged(shown); });
}

void MyFacebookInit::onDestroy() {
    if (Inst == this) Inst = nullptr;
}

void MyFacebookInit::InitCallback() {
    if (sdk_->isInitialized()) sdk_->activateApp();
    else engine::Log::warning("Failed to Initialize the Facebook SDK");
}

// A scale of 0 stops game time while the game is not shown, so whatever must go on meanwhile has
// to use real time.
void MyFacebookInit::OnGameShownChanged(bool isGameShown) { engine::Time::setTimeScale(isGameShown ? 1.0f : 0.0f); }

void MyFacebookInit::FacebookLoginCall() {
    if (Preloader::Inst) Preloader::Inst->EnablePreloader(10);
    // The answer can arrive after this node is gone, so the callback locks a Ref instead of
    // capturing this.
    sdk_->logInWithReadPermissions(perms, [self = ref<MyFacebookInit>()](const platform::SocialLoginResult& r) {
        if (auto me = self.lock()) me->AuthCallback(r);
    });
}

void MyFacebookInit::AuthCallback(const platform::SocialLoginResult& result) {
    // All three are checked because a cancelled or failed attempt may leave an earlier login in
    // place, and isLoggedIn alone would then accept it.
    if (sdk_->isLoggedIn() && !result.cancelled && result.error.empty()) {
        GetUserDetail();
        return;
    }
    if (!result.error.empty()) engine::Log::warning("social login failed: ", result.error);
    GS::ShowToastMsg("Sign-in was cancelled.", 2);
    if (Preloader::Inst) Preloader::Inst->DisablePreloader();
}

void MyFacebookInit::GetUserDetail() {
    sdk_->graphGet("me?fields=id,name,email", [self = ref<MyFacebookInit>()](const platform::SocialGraphResult& r) {
        if (auto me = self.lock()) me->UserDetailCallback(r);
    });
}

void MyFacebookInit::UserDetailCallback(const platform::SocialGraphResult& result) {
    engine::Log::info("result=> ", result.rawResult);
    if (result.rawResult.empty()) {
        // With a limit of 3, the first and second empty answers in a row start the login again.
        // The third gives up, lifts the overlay and resets the count, so the next press has its
        // full number of tries.
        if (++emptyAnswers_ >= kMaxEmptyAnswers) {
            emptyAnswers_ = 0;
            engine::Log::warning("social profile query keeps answering nothing: ", result.error);
            if (Preloader::Inst) Preloader::Inst->DisablePreloader();
            return;
        }
        FacebookLoginCall();
        return;
    }
    emptyAnswers_ = 0;
    const auto parsed = transport::parseJsonInput(result.rawResult);
    if (!parsed || !parsed->is_object() || !parsed->contains("id") || !parsed->contains("name")) {
        // The attempt ends here; the overlay lifts at its own limit.
        engine::Log::warning("social profile without id or name");
        return;
    }
    if (!GS::Inst) return;
    const nlohmann::json& doc = parsed.value();
    auto& me = GS::Inst->player.myProfile;
    me.fb_id = STRING_ParseAndGetValue(doc, "id", "");
    me.username = STRING_ParseAndGetValue(doc, "name", "");
    // An answer without an email leaves the profile's current one alone, and that value, or an
    // empty string if there is none, is what gets stored.
    if (doc.contains("email")) me.useremail = STRING_ParseAndGetValue(doc, "email", "");
    auto& prefs = engine::Preferences::instance();
    prefs.setString("_un", me.username);
    prefs.setString("_email", me.useremail.value_or(""));
    prefs.setString("_fid", me.fb_id);
    prefs.save();
    // Must stay last: the login request reads the three preference keys written above.
    if (onProfileReady) onProfileReady();
}
