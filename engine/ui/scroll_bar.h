#pragma once
// A bar with a "Handle" whose length is `handleSize` of the bar; value 0..1 is the handle's
// position (vertical: 0 bottom, 1 top; horizontal: 0 left, 1 right). Dragging the handle or
// pressing the track moves it.
#include <functional>
#include <memory>

#include "engine/ui/image.h"

namespace engine {

class ScrollBar : public Image {
public:
    enum class Direction { Vertical, Horizontal };

    void onAwake() override;

    float value() const { return value_; }
    void setValue(float v);  // clamped; notifies on change
    void setValueWithoutNotify(float v);
    float handleSize() const { return handleSize_; }
    void setHandleSize(float fraction);  // 0..1
    Direction direction() const { return direction_; }
    void setDirection(Direction d) { direction_ = d; }

    std::function<void(float)> onValueChanged;
    const std::shared_ptr<Image>& handle() const { return handle_; }

    bool onPointerDown(PointerEvent& e) override;
    bool onBeginDrag(PointerEvent& e) override;
    void onDrag(PointerEvent& e) override;
    void lateUpdate() override { refreshHandle(); }

private:
    float valueAt(const PointerEvent& e) const;
    void refreshHandle();

    float value_ = 0;
    float handleSize_ = 0.2f;
    float grabOffset_ = 0;
    Direction direction_ = Direction::Vertical;
    std::shared_ptr<Image> handle_;
};

}  // namespace engine
