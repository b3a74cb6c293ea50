#pragma once
// The table's switch of the input dispatcher: while this node is inactive no touch reaches any
// screen.
#include "engine/event_system.h"
#include "engine/node.h"

class EventSystemSwitch : public engine::Node {
public:
    void onEnable() override {
        if (auto* events = engine::EventSystem::current()) events->setEnabled(true);
    }
    void onDisable() override {
        if (auto* events = engine::EventSystem::current()) events->setEnabled(false);
    }
};
