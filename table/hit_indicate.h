#pragma once
// HitIndicate: a marker that pulses between its size and _customeScale times it while shown.
#include <optional>

#include "engine/ui/image.h"

class HitIndicate : public engine::Image {
public:
    float _customeScale = 1.3f;

    void onEnable() override;
    void onDisable() override;

private:
    // The size it pulses from, taken when it is first shown: hidden in the middle of a pulse it
    // goes back to it, so the pulses never build on each other.
    std::optional<engine::Vec3> baseScale_;
};
