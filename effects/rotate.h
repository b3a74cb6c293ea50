#pragma once
// Rotate: attached to any object (added as its child), it turns the object without end about
// the chosen axes, 100 degrees a second at speed 1.
#include "engine/geometry.h"
#include "engine/node.h"

class Rotate : public engine::Node {
public:
    bool isXAxis = false;
    bool isYAxis = true;
    bool isZAxis = false;
    float speed = 1;
    engine::Vec3 angle;  // the object's Euler angles, degrees

    void onStart() override;
    void update() override;
};
