#pragma once
// The desktop stand-in for the social network: signing in asks for a display name and an
// optional e-mail (an in-game panel, or a fixed profile from the settings), and every local
// account keeps one stable social id in a small file next to the preferences.
#include "platform/social_login.h"

#include <filesystem>
#include <optional>

namespace platform {

struct SocialProfile {
    std::string name;
    std::string email;  // may be empty
};

class DesktopSocialLogin : public SocialLogin {
public:
    using PromptDone = std::function<void(std::optional<SocialProfile>)>;
    // Shows the sign-in panel; calls done with the entered profile, or nullopt when cancelled.
    using Prompt = std::function<void(PromptDone done)>;

    // accountsFile holds the known accounts and who is signed in; a damaged file starts empty.
    // A fixedProfile (kiosks, automated runs) signs in without asking.
    explicit DesktopSocialLogin(std::filesystem::path accountsFile,
                                std::optional<SocialProfile> fixedProfile = std::nullopt);

    void setPrompt(Prompt prompt) { prompt_ = std::move(prompt); }

    void init(std::function<void()> onInit, std::function<void(bool isGameShown)> onHideGame) override;
    bool isInitialized() const override { return initialized_; }
    void activateApp() override {}
    void logInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const SocialLoginResult&)> done) override;
    bool isLoggedIn() const override { return !current_.empty(); }
    void graphGet(const std::string& path, std::function<void(const SocialGraphResult&)> done) override;
    void logAppEvent(const std::string&, const SocialEventParams&) override {}
    void shareLink(const SocialShareRequest& request, std::function<void(const SocialShareResult&)> done) override;
    void logOut() override;

    // The social id of the signed-in account ("" when nobody is signed in).
    std::string currentId() const;

private:
    struct Account {
        std::string key;  // lower-case e-mail, or lower-case name when there is no e-mail
        std::string id;
        std::string name;
        std::string email;
    };
    void signIn(const SocialProfile& profile, const std::function<void(const SocialLoginResult&)>& done);
    const Account* find(const std::string& key) const;
    void load();
    bool save() const;

    std::filesystem::path file_;
    std::optional<SocialProfile> fixedProfile_;
    Prompt prompt_;
    std::function<void(bool)> onHideGame_;
    std::vector<Account> accounts_;
    std::string current_;  // key of the signed-in account
    bool initialized_ = false;
    bool asking_ = false;
};

// Trims the entries and checks them; returns the message to show, or "" when the profile is fine.
std::string checkSocialProfile(SocialProfile& profile);

}  // namespace platform
