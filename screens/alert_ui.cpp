/*
 * Builds a modal message box, shows the buttons the caller asks for and takes it down again on a
 * press. Show creates the node and fills it through weak refs that onAwake has to set first; the
 * setters do nothing while those are empty. The onStart routine then fades the backdrop and grows
 * the panel from zero. A press goes by its command string through OnAlertBtnClick to
 * onCloseScreen, which sets closing_, shrinks the panel and destroys the node. Both the opening
 * routine and the press handler check closing_, so closing starts once.
 */
#include "screens/alert_ui.h"

#include <algorithm>

#include "engine/scene.h"
#include "engine/tween.h"
#include "platform/services.h"
#include "protocol/event_codes.h"
#include "screens/popup_shell.h"
#include "screens/preloader.h"
#include "screens/style.h"
#include "state/gs.h"

namespace {

constexpr float kBoxW = 660, kBoxH = 380;
constexpr float kBackdropAlpha = 0.7f;

// The command is what a press passes to OnAlertBtnClick; "exit" and "update" do extra work there,
// and any other string just closes the box.
struct Entry {
    const char* command;
    const char* caption;
    engine::Color color;
};
// Which entry carries which command is template content; the callers pick entries by index.
const Entry kEntries[AlertUI::kButtonCount] = {
    {"exit", "Leave", screens::palette::red},     {"close", "Stay", screens::palette::green},
    {"close", "OK", screens::palette::green},     {"continue", "Continue", screens::palette::blue},
    {"close", "Cancel", screens::palette::grey},  {"close", "OK", screens::palette::green},
    {"update", "Update", screens::palette::blue},
};

}  // namespace

std::shared_ptr<engine::Node> AlertUI::Create(engine::Node& parent) { return parent.addChild<AlertUI>("AlertUI"); }

// A template from GS takes precedence; without one, or if it yields another node type, Create
// supplies the box. The static cast holds because Create always adds an AlertUI.
std::shared_ptr<AlertUI> AlertUI::Show(engine::Node& parent, const std::string& title, const std::string& msg,
                                       std::initializer_list<int> buttons) {
    std::shared_ptr<AlertUI> box;
    if (GS::Inst && GS::Inst->templates.alertPrefeb)
        box = std::dynamic_pointer_cast<AlertUI>(GS::Inst->templates.alertPrefeb(parent));
    if (!box) box = std::static_pointer_cast<AlertUI>(Create(parent));
    box->setTitle(title);
    box->setMessage(msg);
    for (int b : buttons) box->showButton(b);
    return box;
}

// Returns null only when there is no current scene, so callers must check. In the Play state a
// missing PlayUI falls through to the host screens, then to the scene root.
engine::Node* AlertUI::DefaultParent() {
    auto* scene = engine::Scene::current();
    if (!scene) return nullptr;
    if (GS::Inst && GS::Inst->player.currentState == UIState::Play) {
        if (auto play = scene->root()->findDescendant("PlayUI")) return play.get();
    }
    for (const auto& host : hostScreens)
        if (auto screen = host.lock(); screen && screen->isShown()) return screen.get();
    return scene->root().get();
}

void AlertUI::onAwake() {
    setSize(1280, 720);
    // With no onClose in the spec, addPopup makes neither a close button nor an Escape handler.
    // The backdrop starts at alpha 0 for showing() to fade in.
    auto shell = screens::addPopup(
        *this, {.backdrop = "BlurBG", .dim = 0, .panel = "Rect", .w = kBoxW, .h = kBoxH, .look = screens::kBoxLook});
    _blurBG = shell.backdrop;
    auto rect = shell.panel;
    rect->setLocalScale(0);
    _rect = rect;
    shell.title->setRichText(false);
    Title = shell.title;
    auto msg = screens::addLabel(*rect, "Msg", "", 0, 10, kBoxW - 70, 190, 26);
    msg->setRichText(false);
    Msg = msg;
    for (int i = 0; i < kButtonCount; ++i) {
        auto b = screens::addButton(*rect, "Button" + std::to_string(i), kEntries[i].command, kEntries[i].caption, 0,
                                    -kBoxH / 2 + 60, 200, 70, kEntries[i].color,
                                    [this](const std::string& c) { OnAlertBtnClick(c); });
        b->setActive(false);
        // Pushed in entry order, so a position in ButtonObjs equals the index into kEntries;
        // showButton relies on that.
        ButtonObjs.push_back(b);
    }
}

void AlertUI::setTitle(const std::string& title) {
    if (auto t = Title.lock()) t->setText(title);
}

void AlertUI::setMessage(const std::string& msg) {
    if (auto m = Msg.lock()) m->setText(msg);
}

// An index outside the table is ignored. Repeating an index is harmless, since the row is laid out
// from the active flags.
void AlertUI::showButton(int entry) {
    if (entry < 0 || entry >= static_cast<int>(ButtonObjs.size())) return;
    if (auto b = ButtonObjs[entry].lock()) b->setActive(true);
    layoutButtons();
}

// The shown entries share the bottom row, evenly spaced.
void AlertUI::layoutButtons() {
    // Collected in entry order, so the caller's order does not matter: asking for {1, 0} still
    // puts entry 0 on the left.
    std::vector<std::shared_ptr<engine::Button>> shown;
    for (auto& r : ButtonObjs)
        if (auto b = r.lock(); b && b->activeSelf()) shown.push_back(b);
    const float gap = 40, w = 200;
    // Centre of the leftmost button in a row centred on 0. Two buttons give -(400 + 40) / 2 + 100
    // = -120, and the next lands at 120; a single one sits at 0.
    float x = -(static_cast<float>(shown.size()) * w + (static_cast<float>(shown.size()) - 1) * gap) / 2 + w / 2;
    for (auto& b : shown) {
        b->setLocalPosition(x, -kBoxH / 2 + 60);
        x += w + gap;
    }
}

void AlertUI::onStart() { startRoutine(showing()); }

engine::Routine AlertUI::showing() {
    co_await engine::WaitRealSeconds{0.2f};
    // The box may have been closed during the wait; opening tweens started now would work against
    // the closing one.
    if (closing_) co_return;
    engine::Tween::value(shared_from_this(), 0, kBackdropAlpha, 0.3f, [this](float v) {
        ValueUpdateAlpha(v);
    })->setEasing(engine::Trans::Expo, engine::Ease::Out);
    if (auto r = _rect.lock()) engine::Tween::scale(r, 1, 0.5f)->setEasing(engine::Trans::Expo, engine::Ease::Out);
}

void AlertUI::ValueUpdateAlpha(float val) {
    if (auto bg = _blurBG.lock()) bg->setAlpha(val);
}

void AlertUI::OnAlertBtnClick(const std::string& str) {
    // The box is on its way out: a second press must not send a second request.
    if (closing_) return;
    if (str == "exit") {
        if (Preloader::Inst) Preloader::Inst->EnablePreloader(10);
        if (GS::Inst) GS::Inst->SocketHandler_OnSocketEmit(transport::en::LT, nlohmann::json::object());
    } else if (str == "update") {
        const std::string link = GS::Inst ? GS::Inst->deployment.androidAppLink : std::string();
        if (!platform::Services::current().browser->open(link))
            GS::ShowToastMsg("The store page could not be opened. Please update the game from your store.", 1);
    }
    // "continue" was meant to lead on to a table-loading step that does not exist; it closes the
    // box like the others and raises nothing that would then wait for nothing.
    onCloseScreen();
}

// Closing is split in two: this starts the shrink, and CloseScreen destroys the node when it ends.
// If the panel is already gone there is nothing to animate, so the node goes at once.
void AlertUI::onCloseScreen() {
    closing_ = true;
    for (auto& r : ButtonObjs)
        if (auto b = r.lock()) b->setInteractable(false);
    auto r = _rect.lock();
    if (!r) {
        CloseScreen();
        return;
    }
    // The panel's scale tween and the backdrop's fade belong to different nodes, so each is
    // cancelled separately. Otherwise an opening still in progress would keep growing the panel.
    r->cancelTweens();
    cancelTweens();
    engine::Tween::scale(r, 0, 0.3f)
        ->setEasing(engine::Trans::Expo, engine::Ease::In)
        ->onComplete([self = ref<AlertUI>()] {
            if (auto a = self.lock()) a->CloseScreen();
        });
}

void AlertUI::CloseScreen() { destroy(); }
