#pragma once
// ShineAnimation: attached to an object (added as its child), it plays a shine across the object
// once, then again and again after random pauses: the first after 2 to 5 seconds, the next ones
// 3 to 5 seconds after each shine ends (0.3 to 0.8 seconds with `isSpeed`). `stopShine` lets the
// running shine end and starts no other.
#include "engine/node.h"
#include "engine/ref.h"

class ShineAnimation : public engine::Node {
public:
    bool stopShine = false;
    bool isSpeed = false;
    // Set in the layouts where a fixed pause was meant; nothing reads them.
    bool isdynamicTime = false;
    int dynamic_Time = 0;
    // The shine's player: a light band that crosses the object once each time it is enabled and
    // calls ShineAnimComplet at the end.
    engine::Ref<engine::Node> _animator;

    void StartAnim();
    void ShineAnimComplet();
    bool isPlaying() const;

    void onAwake() override;
    void onStart() override;

private:
    void scheduleStart(float low, float high);
};
