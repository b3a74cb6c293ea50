#pragma once
// The desktop's sign-in panel for the social-login stand-in: a display name and an optional
// e-mail, Sign in or Cancel. It sits above everything (the loading overlay included) and runs on
// real time, because the game's time stands still while the network's window is up.
#include <memory>

#include "engine/node.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "platform/social_login_desktop.h"

class SignInPanel : public engine::Node {
public:
    // Opens the panel as the topmost child of `root`; `done` gets the entries, or nullopt.
    static std::shared_ptr<SignInPanel> Open(engine::Node& root, platform::DesktopSocialLogin::PromptDone done);
    // The prompt the desktop social login asks through, opening the panel under `root`.
    static platform::DesktopSocialLogin::Prompt PromptUnder(engine::Ref<engine::Node> root);

    void OnPanelBtnClick(const std::string& command);
    engine::Ref<engine::InputField> nameField, emailField;
    engine::Ref<engine::Text> errorTxt;

    void onAwake() override;
    void onDestroy() override;

private:
    void finish(std::optional<platform::SocialProfile> answer);
    platform::DesktopSocialLogin::PromptDone done_;
    engine::Ref<engine::Node> box_;
};
