#pragma once
// LoginUI: the login screen with its two panels (first login with the social sign-in button;
// returning player), and the builder of the login request "GL".
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ui/text.h"
#include "screens/main_screen.h"

class LoginUI : public screens::MainScreen {
public:
    static inline LoginUI* Inst = nullptr;

    engine::Ref<engine::Node> Login;   // first-login panel
    engine::Ref<engine::Node> Login1;  // returning-player panel

    // The "GL" payload from the stored identity, the device and the app version.
    static nlohmann::json LoginPayload();

    void OpenUI(const std::string& str) override;
    void ScreenAlpha(float val);
    void ScreenAlpha1(float val);
    void OnLoginBtnClick(const std::string& _case);
    // Builds and sends "GL".
    void FacebookLogin();
    // The same request, for the splash and the re-login after a reconnection.
    void LoginUser();

    // Kiosks and automated runs: the first-login panel presses its own button once connected.
    bool autoSignIn = false;

    void onAwake() override;
    void onStart() override;
    void onDestroy() override;

private:
    void buildFirstLogin(engine::Node& panel);
    void buildReturning(engine::Node& panel);
    engine::Ref<engine::Text> welcome_;
};
