#pragma once
// A scriptable social network for tests: it answers every call at once with what the test set
// and records what the game asked for.
#include "platform/social_login.h"

namespace platform {

class FakeSocialLogin : public SocialLogin {
public:
    // What the next log-in answers.
    enum class Outcome { SignIn, Cancel, Fail };
    Outcome loginOutcome = Outcome::SignIn;
    bool initSucceeds = true;
    // The raw text the graph query returns; empty makes an answer without a result.
    std::string graphAnswer = R"({"id":"100200300","name":"Test Player","email":"test@example.com"})";

    // What the game did.
    int initCalls = 0;
    int activateCalls = 0;
    int loginCalls = 0;
    int logOutCalls = 0;
    std::vector<std::string> lastPermissions;
    std::vector<std::string> graphPaths;
    std::vector<std::pair<std::string, SocialEventParams>> events;
    std::vector<SocialShareRequest> shares;
    // Calls onHideGame as the real SDK does when its window comes and goes.
    void coverGame(bool covered) {
        if (onHideGame_) onHideGame_(!covered);
    }

    void init(std::function<void()> onInit, std::function<void(bool)> onHideGame) override {
        ++initCalls;
        onHideGame_ = std::move(onHideGame);
        initialized_ = initSucceeds;
        if (onInit) onInit();
    }
    bool isInitialized() const override { return initialized_; }
    void activateApp() override { ++activateCalls; }
    void logInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const SocialLoginResult&)> done) override {
        ++loginCalls;
        lastPermissions = permissions;
        loggedIn_ = loginOutcome == Outcome::SignIn;
        if (!done) return;
        if (loginOutcome == Outcome::Cancel) done({true, ""});
        else if (loginOutcome == Outcome::Fail) done({false, "refused"});
        else done({false, ""});
    }
    bool isLoggedIn() const override { return loggedIn_; }
    void setLoggedIn(bool in) { loggedIn_ = in; }
    void graphGet(const std::string& path, std::function<void(const SocialGraphResult&)> done) override {
        graphPaths.push_back(path);
        if (done) done({graphAnswer, graphAnswer.empty() ? "no result" : ""});
    }
    void logAppEvent(const std::string& name, const SocialEventParams& params) override {
        events.emplace_back(name, params);
    }
    void shareLink(const SocialShareRequest& request, std::function<void(const SocialShareResult&)> done) override {
        shares.push_back(request);
        if (done) done({false, "", R"({"postId":"1"})"});
    }
    void logOut() override {
        ++logOutCalls;
        loggedIn_ = false;
    }

private:
    std::function<void(bool)> onHideGame_;
    bool initialized_ = false;
    bool loggedIn_ = false;
};

}  // namespace platform
