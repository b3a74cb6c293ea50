#pragma once
// Draws the desktop toast: the current notice of a platform::ToastQueue in a dark rounded box
// near the bottom of the canvas, fading in and out, above every screen and never in the way of
// the pointer.
#include "engine/node.h"
#include "platform/toast_queue.h"

#include <memory>

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace app {

class ToastOverlay : public engine::Node {
public:
    explicit ToastOverlay(std::shared_ptr<platform::ToastQueue> queue) : queue_(std::move(queue)) {}

    void onAwake() override;
    // Runs in real time, so a paused game still shows and clears its notices.
    void update() override;

    const std::shared_ptr<engine::Text>& label() const { return label_; }

private:
    std::shared_ptr<platform::ToastQueue> queue_;
    std::shared_ptr<engine::Image> box_;
    std::shared_ptr<engine::Text> label_;
};

}  // namespace app
