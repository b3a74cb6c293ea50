#pragma once
// MainScreen: what the login screen, the dashboard and the table share as main screens of GS's screen
// broadcast: they listen to it while enabled, show themselves by fading their `UI_` group in,
// and hide by fading it out and scaling to nothing.
#include <string>

#include "engine/node.h"

namespace screens {

class MainScreen : public engine::Node {
public:
    engine::Ref<engine::Node> UI_;  // the whole screen's fade group

    // The broadcast handler: the screen that is named shows itself; the others call hideIfShown.
    virtual void OpenUI(const std::string& str) = 0;
    void OnAlphaUpdate(float val);
    void DisableScreen();
    bool isShown() const { return localScale().x != 0; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    // The screen starts hidden, with an empty, transparent and switched-off fade group.
    engine::Node& addFadeGroup();
    // Full size, the fade group on and fading in from 0 (ease-out exponential).
    void showScreen(float fadeSeconds, float delay = 0);
    // When shown: fades out over 0.3 s (ease-in exponential), then hides.
    void hideIfShown();
};

}  // namespace screens
