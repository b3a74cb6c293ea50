#pragma once
// AlertUI: the one message box of the client: a title, a text, a dimmed backdrop and a row of
// prepared buttons of which the caller shows the ones it needs. It closes itself on any press.
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "screens/main_screen.h"

class AlertUI : public engine::Node {
public:
    // Button entries: 0 "exit" (leave the table) and 1 stay; 2 a plain OK; 3 "continue";
    // 4 a plain cancel; 5 the OK of deposit and withdrawal results; 6 "update" (opens the store
    // page, GS::deployment.androidAppLink).
    static constexpr int kButtonCount = 7;

    // The template (GS::templates.alertPrefeb): a box with every button hidden, under `parent`.
    static std::shared_ptr<engine::Node> Create(engine::Node& parent);
    // Creates a box under `parent` with a title, a text and the listed entries shown. Title and
    // text are shown literally (never read as markup), whoever wrote them.
    static std::shared_ptr<AlertUI> Show(engine::Node& parent, const std::string& title, const std::string& msg,
                                         std::initializer_list<int> buttons);
    // Where an alert goes by default: over the table while it is showing, otherwise over the
    // first of hostScreens that is showing (the dashboard, then the login screen), else over the
    // whole scene, so the box is never created under a screen nobody sees.
    static engine::Node* DefaultParent();
    // The main screens an alert may go over, in order of preference; the lobby names them.
    static inline std::vector<engine::Ref<screens::MainScreen>> hostScreens;

    engine::Ref<engine::Node> _rect;
    engine::Ref<engine::Image> _blurBG;
    engine::Ref<engine::Text> Title;
    engine::Ref<engine::Text> Msg;
    std::vector<engine::Ref<engine::Button>> ButtonObjs;

    void setTitle(const std::string& title);
    void setMessage(const std::string& msg);
    void showButton(int entry);

    void OnAlertBtnClick(const std::string& str);
    void ValueUpdateAlpha(float val);
    void onCloseScreen();
    void CloseScreen();

    void onAwake() override;
    void onStart() override;

private:
    engine::Routine showing();
    void layoutButtons();
    bool closing_ = false;
};
