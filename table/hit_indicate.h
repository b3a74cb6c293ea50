#pragma once
// HitIndicate: a marker that pulses between its size and _customeScale times it while shown.
#include "engine/ui/image.h"

class HitIndicate : public engine::Image {
public:
    float _customeScale = 1.3f;

    void onEnable() override;
    void onDisable() override;
};
