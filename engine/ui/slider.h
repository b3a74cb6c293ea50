#pragma once
// A value between minValue and maxValue chosen by pressing or dragging along the node, drawn
// as a "Background", a horizontally filled "Fill" and a "Handle".
#include <functional>
#include <memory>

#include "engine/ui/image.h"

namespace engine {

class Slider : public Node {
public:
    Slider() { setRaycastTarget(true); }
    void onAwake() override;

    float value() const { return value_; }
    void setValue(float v);  // clamped (rounded with wholeNumbers); notifies on change
    void setValueWithoutNotify(float v);
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    void setRange(float min, float max);
    bool wholeNumbers() const { return whole_; }
    void setWholeNumbers(bool on);
    float normalizedValue() const;
    void setNormalizedValue(float t);

    std::function<void(float)> onValueChanged;

    const std::shared_ptr<Image>& background() const { return background_; }
    const std::shared_ptr<Image>& fill() const { return fill_; }
    const std::shared_ptr<Image>& handle() const { return handle_; }

    bool onPointerDown(PointerEvent& e) override;
    bool onBeginDrag(PointerEvent& e) override;
    void onDrag(PointerEvent& e) override;
    void lateUpdate() override { refreshParts(); }

private:
    float clampValue(float v) const;
    void setFromPointer(const PointerEvent& e);
    void refreshParts();

    float value_ = 0, min_ = 0, max_ = 1;
    bool whole_ = false;
    std::shared_ptr<Image> background_, fill_, handle_;
};

}  // namespace engine
