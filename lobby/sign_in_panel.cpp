/*
 * Asks for a sign-in on behalf of DesktopSocialLogin and answers through one callback. PromptUnder
 * wraps Open in the function the login calls, Open stores the callback in done_, and onAwake
 * builds the fields and buttons whose commands go to OnPanelBtnClick. done_ is the shared state:
 * finish takes it for a cancel or an accepted profile, onDestroy takes it for any other end, and
 * whichever takes it empties it, so the login gets one answer per panel.
 */
#include "lobby/sign_in_panel.h"

#include "engine/tween.h"
#include "screens/popup_shell.h"
#include "screens/style.h"

namespace {

std::shared_ptr<engine::InputField> addField(engine::Node& parent, std::string name, const std::string& hint,
                                             const std::string& example, float y, engine::ContentType type, int limit) {
    auto label = screens::addLabel(parent, name + "Label", hint, -50, y + 46, 400, 30, 22, screens::palette::textDim,
                                   engine::TextAlign::MiddleLeft);
    label->setRichText(false);
    auto f = screens::addInputField(parent, std::move(name), 0, y, 500, 60, example);
    f->setContentType(type);
    f->setCharacterLimit(limit);
    return f;
}

}  // namespace

std::shared_ptr<SignInPanel> SignInPanel::Open(engine::Node& root, platform::DesktopSocialLogin::PromptDone done) {
    auto p = root.addChild<SignInPanel>("SignInPanel");
    p->done_ = std::move(done);
    p->setAsLastSibling();
    return p;
}

// The prompt may be called long after it was made, so it holds a Ref; with the root gone it
// answers nullopt at once rather than leave the login waiting.
platform::DesktopSocialLogin::Prompt SignInPanel::PromptUnder(engine::Ref<engine::Node> root) {
    return [root](platform::DesktopSocialLogin::PromptDone done) {
        auto r = root.lock();
        if (!r) {
            done(std::nullopt);
            return;
        }
        Open(*r, std::move(done));
    };
}

void SignInPanel::onAwake() {
    setSize(1280, 720);
    // A blue bar with a white title, and no close button: Cancel is the way out.
    constexpr screens::PanelLook look{
        26, "Bar", 70, screens::palette::blue, screens::palette::text, 32, 60, 60, "", 0, 0, 0, 0, false};
    auto box =
        screens::addPopup(*this, {.dim = 0.75f, .panel = "Box", .title = "Sign in", .w = 620, .h = 470, .look = look})
            .panel;
    box->setLocalScale(0.6f);
    box_ = box;
    nameField =
        addField(*box, "Name", "Display name", "How other players see you", 90, engine::ContentType::Standard, 32);
    emailField =
        addField(*box, "Email", "E-mail (optional)", "you@example.org", -20, engine::ContentType::EmailAddress, 100);
    auto err = screens::addLabel(*box, "Error", "", 0, -90, 560, 40, 22, screens::palette::red);
    err->setRichText(false);
    errorTxt = err;
    auto click = [this](const std::string& c) { OnPanelBtnClick(c); };
    for (const auto& field : {nameField, emailField}) {
        auto f = field.lock();
        // Submitting either field runs the same check as the Sign in button.
        f->onSubmit = [click](const std::string&) { click("submit"); };
        // The complaint was about what stood there before: a new keystroke may have mended it.
        f->onValueChanged = [err = errorTxt](const std::string&) {
            if (auto e = err.lock()) e->setText("");
        };
    }
    screens::addButton(*box, "Cancel", "cancel", "Cancel", -140, -175, 220, 70, screens::palette::grey, click);
    screens::addButton(*box, "Submit", "submit", "Sign in", 140, -175, 220, 70, screens::palette::green, click);
    engine::Tween::scale(box, 1, 0.25f)->setEasing(engine::Trans::Back, engine::Ease::Out)->setIgnoreTimeScale();
    if (auto f = nameField.lock()) f->activate();
}

void SignInPanel::onDestroy() {
    // Closed some other way (the scene went down): the waiting login hears "cancelled".
    if (done_) {
        // Moving need not leave done_ empty, so it is cleared by hand before the callback runs.
        auto done = std::move(done_);
        done_ = nullptr;
        done(std::nullopt);
    }
}

void SignInPanel::OnPanelBtnClick(const std::string& command) {
    if (command == "cancel") {
        finish(std::nullopt);
        return;
    }
    if (command != "submit") return;
    auto name = nameField.lock();
    auto email = emailField.lock();
    if (!name || !email) return;
    platform::SocialProfile profile{name->text(), email->text()};
    // An empty problem means the profile is accepted. Otherwise the panel stays open with the text
    // in its error label and done_ untouched, so the player can try again.
    if (auto problem = platform::checkSocialProfile(profile); !problem.empty()) {
        if (auto e = errorTxt.lock()) e->setText(problem);
        return;
    }
    finish(profile);
}

// done_ is emptied before destroy(), or onDestroy could answer nullopt ahead of the real answer.
// After destroy() only locals are used, so the callback does not depend on the panel. A second
// call finds no callback and answers nobody.
void SignInPanel::finish(std::optional<platform::SocialProfile> answer) {
    auto done = std::move(done_);
    done_ = nullptr;
    destroy();
    if (done) done(std::move(answer));
}
