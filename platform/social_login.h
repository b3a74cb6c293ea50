#pragma once
// The social network the player signs in with: initialisation, read-permission login, the
// profile query, app events, link sharing and log-out. Every callback runs on the main thread.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct SocialLoginResult {
    bool cancelled = false;
    std::string error;  // empty when the SDK reported no error
};

struct SocialGraphResult {
    std::string rawResult;  // the JSON text of the answer; empty when there is none
    std::string error;
};

struct SocialShareRequest {
    std::string link;
    std::string title;
    std::string description;
};

struct SocialShareResult {
    bool cancelled = false;
    std::string error;
    std::string rawResult;
};

// Parameters of an app event, in the order the caller gave them.
using SocialEventParams = std::vector<std::pair<std::string, std::string>>;

class SocialLogin {
public:
    virtual ~SocialLogin() = default;

    // onInit runs once the SDK is ready (or failed: check isInitialized()). onHideGame runs with
    // false while the SDK's own window covers the game and with true when the game shows again.
    virtual void init(std::function<void()> onInit, std::function<void(bool isGameShown)> onHideGame) = 0;
    virtual bool isInitialized() const = 0;
    // Reports an app start to the network's statistics.
    virtual void activateApp() = 0;

    virtual void logInWithReadPermissions(const std::vector<std::string>& permissions,
                                          std::function<void(const SocialLoginResult&)> done) = 0;
    virtual bool isLoggedIn() const = 0;
    // A GET query of the network's graph, e.g. "me?fields=id,name,email".
    virtual void graphGet(const std::string& path, std::function<void(const SocialGraphResult&)> done) = 0;

    virtual void logAppEvent(const std::string& name, const SocialEventParams& params) = 0;
    virtual void shareLink(const SocialShareRequest& request, std::function<void(const SocialShareResult&)> done) = 0;
    virtual void logOut() = 0;
};

}  // namespace platform
