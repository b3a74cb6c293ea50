#pragma once
// MyFacebookInit: the game's side of the social network: set-up, the read-permission login, the
// profile query and what its answer fills in before the login request goes out.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"
#include "platform/social_login.h"

class MyFacebookInit : public engine::Node {
public:
    static inline MyFacebookInit* Inst = nullptr;

    explicit MyFacebookInit(std::shared_ptr<platform::SocialLogin> sdk) : sdk_(std::move(sdk)) {}

    std::vector<std::string> perms{"public_profile", "email"};
    // Set by the assembly: the profile is stored, the login request can go out.
    std::function<void()> onProfileReady;

    void FacebookLoginCall();
    void AuthCallback(const platform::SocialLoginResult& result);
    void GetUserDetail();
    void UserDetailCallback(const platform::SocialGraphResult& result);
    void InitCallback();
    void OnGameShownChanged(bool isGameShown);

    platform::SocialLogin& sdk() { return *sdk_; }

    void onAwake() override;
    void onDestroy() override;

private:
    std::shared_ptr<platform::SocialLogin> sdk_;
    int emptyAnswers_ = 0;
};
