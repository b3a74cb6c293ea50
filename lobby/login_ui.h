#pragma once
// LoginUI: the login screen with its two panels (first login with the social sign-in button;
// returning player), and the builder of the login request "GL".
#include <string>

#include <nlohmann/json.hpp>

#include "engine/node.h"
#include "engine/ui/text.h"

class LoginUI : public engine::Node {
public:
    static inline LoginUI* Inst = nullptr;

    engine::Ref<engine::Node> UI_;     // the whole screen's fade group
    engine::Ref<engine::Node> Login;   // first-login panel
    engine::Ref<engine::Node> Login1;  // returning-player panel

    // The "GL" payload from the stored identity, the device and the app version.
    static nlohmann::json LoginPayload();

    void OpenUI(const std::string& str);
    void OnAlphaUpdate(float val);
    void ScreenAlpha(float val);
    void ScreenAlpha1(float val);
    void DisableScreen();
    void OnLoginBtnClick(const std::string& _case);
    // Builds and sends "GL".
    void FacebookLogin();
    // The same request, for the splash and the re-login after a reconnection.
    void LoginUser();

    bool isShown() const { return localScale().x != 0; }
    // Kiosks and automated runs: the first-login panel presses its own button once connected.
    bool autoSignIn = false;

    void onAwake() override;
    void onStart() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    void buildFirstLogin(engine::Node& panel);
    void buildReturning(engine::Node& panel);
    engine::Ref<engine::Text> welcome_;
};
