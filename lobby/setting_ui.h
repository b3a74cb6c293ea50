#pragma once
// SettingUI: the settings panel of the dashboard: the sound, vibration and four-colour deck
// switches, the rules, logging out of the social network, and the app's version.
#include <functional>
#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/ui/text.h"

class SettingUI : public engine::Node {
public:
    static inline engine::Ref<SettingUI> Inst;
    // The preference of the four-colour deck (1 on, 0 or absent off).
    static constexpr const char* kFourColourKey = "fourColourDeck";
    // Repaints every card face in four inks (true) or two; set by the scene assembly.
    static inline std::function<void(bool fourColour)> applyDeckColours;
    static bool isFourColourDeck();

    // The template (GS::templates.settingPrefeb).
    static std::shared_ptr<engine::Node> Create(engine::Node& parent);

    engine::Ref<engine::Node> PopupObj;
    engine::Ref<engine::Node> SoundOnOff, VibrateOnOff, FourColourOnOff;
    engine::Ref<engine::Text> versionNumber;

    void OnSettingBtnClick(const std::string& str);
    void onCloseScreen();

    void onAwake() override;
    void onStart() override;
    void onDestroy() override;
    bool onBackKey() override;

private:
    engine::Routine opening();
    engine::Routine loggingOut();
    bool closing_ = false;
};
