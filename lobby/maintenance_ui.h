#pragma once
// MaintenanceUI: the screen that covers the game while the server is under maintenance, with
// the operator's message and the time left until the announced end. It has no button; it goes
// away by itself when the window is over (or has no usable end).
#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/ui/text.h"

class MaintenanceUI : public engine::Node {
public:
    static inline engine::Ref<MaintenanceUI> Inst;

    // The template (GS::templates.maintenancePrefeb). A second window while one screen is up restarts
    // that screen's countdown instead of stacking another screen.
    static std::shared_ptr<engine::Node> Create(engine::Node& parent);

    engine::Ref<engine::Text> timeTxt;
    engine::Ref<engine::Text> msgTxt;

    // Reads the window from GS's configuration and counts down to its end.
    void Restart();

    void onAwake() override;
    void onStart() override;
    void onDestroy() override;
    bool onBackKey() override { return true; }  // nothing behind it to go back to

private:
    engine::Routine countdown();
    engine::RoutineHandle routine_;
};
