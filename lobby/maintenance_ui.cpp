/*
 * Covers the game with an opaque panel and counts down to the end of the maintenance window.
 * Create either restarts the screen that is already up or adds a new one, and both ways lead to
 * Restart, which loads the message and starts the countdown routine. That routine destroys the
 * node when the time runs out.
 */
#include "lobby/maintenance_ui.h"

#include <chrono>

#include "engine/log.h"
#include "screens/style.h"
#include "state/gs.h"

std::shared_ptr<engine::Node> MaintenanceUI::Create(engine::Node& parent) {
    // A screen whose countdown has ended may still exist while it waits to be destroyed.
    // Restarting that one would lose the new window, so a fresh screen is made.
    if (auto open = Inst.lock(); open && !open->isPendingDestroy()) {
        open->Restart();
        return open;
    }
    return parent.addChild<MaintenanceUI>("MaintenanceUI");
}

void MaintenanceUI::onAwake() {
    Inst = ref<MaintenanceUI>();
    setSize(1280, 720);
    // Opaque: nothing of the game below may be used while the server is away.
    auto cover = screens::addPanel(*this, "Cover", 0, 0, 1280, 720, screens::palette::feltDark, 0);
    cover->setRaycastTarget(true);
    auto panel = screens::addPanel(*this, "Panel", 0, 0, 760, 420, screens::palette::panel, 28);
    screens::addPanel(*panel, "Bar", 0, 170, 760, 80, screens::palette::panelLight, 28);
    screens::addLabel(*panel, "Title", "Maintenance", 0, 170, 600, 60, 36, screens::palette::gold)->setBold(true);
    msgTxt = screens::addPlainLabel(*panel, "MsgTxt", 0, 50, 660, 120, 28, screens::palette::text,
                                    engine::TextAlign::MiddleCenter);
    screens::addLabel(*panel, "LeftTxt", "Back in", 0, -45, 400, 40, 24, screens::palette::textDim);
    auto time = screens::addPlainLabel(*panel, "TimeTxt", 0, -110, 600, 80, 56, screens::palette::gold,
                                       engine::TextAlign::MiddleCenter);
    time->setBold(true);
    timeTxt = time;
}

void MaintenanceUI::onStart() { Restart(); }

void MaintenanceUI::onDestroy() {
    // A newer screen may already have taken Inst, and it must not be cleared then.
    if (Inst.lock().get() == this) Inst = {};
}

void MaintenanceUI::Restart() {
    // The old countdown has to stop first, or two routines would write the same label and the
    // earlier one could destroy the screen too soon.
    if (routine_.running()) stopRoutine(routine_);
    if (GS::Inst)
        if (auto t = msgTxt.lock()) t->setText(GS::Inst->connection._config.MMMSG);
    routine_ = startRoutine(countdown());
}

engine::Routine MaintenanceUI::countdown() {
    if (!GS::Inst) co_return;
    double s = GS::Inst->connection._config.secondsUntilMaintenanceEnds(std::chrono::system_clock::now());
    if (s < 0) {
        // An end already past, or one that could not be read: nothing to wait for.
        engine::Log::warning("maintenance screen: the announced end is past or unreadable");
        destroy();
        co_return;
    }
    // Starting from 2.5 the label is set for 2.5, 1.5 and 0.5, and the loop ends at -0.5 after
    // three waits. The waits use real seconds, so the countdown goes on while game time is
    // stopped.
    while (s >= 0) {
        if (auto t = timeTxt.lock()) t->setText(GS::countdownText(s));
        s -= 1;
        co_await engine::WaitRealSeconds{1};
    }
    // The window is over: the game is usable again.
    destroy();
}
