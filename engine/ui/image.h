#pragma once
// A sprite or a flat colour filling the node's rectangle: rounded panels, fill amounts
// (horizontal, vertical, radial 360) and aspect-preserving fits. A raycast target by default.
#include "engine/bitmap.h"
#include "engine/color.h"
#include "engine/node.h"
#include "engine/renderer.h"

namespace engine {

class Image : public Node {
public:
    Image() { setRaycastTarget(true); }

    const SpritePtr& sprite() const { return sprite_; }
    void setSprite(SpritePtr sprite) { sprite_ = std::move(sprite); }
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    float cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(float r) { cornerRadius_ = r; }
    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod m) { fillMethod_ = m; }
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float amount) { fillAmount_ = amount < 0 ? 0 : (amount > 1 ? 1 : amount); }
    int fillOrigin() const { return fillOrigin_; }
    void setFillOrigin(int origin) { fillOrigin_ = origin; }
    bool fillClockwise() const { return fillClockwise_; }
    void setFillClockwise(bool cw) { fillClockwise_ = cw; }
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool on) { preserveAspect_ = on; }
    // Size = the sprite's pixel size (no sprite: unchanged).
    void setNativeSize();
    // The rectangle actually covered in local space (smaller than localRect with preserveAspect).
    Rect drawnRect() const;

    void draw(Renderer& renderer, const DrawState& state) override;

private:
    SpritePtr sprite_;
    Color color_ = Color::white();
    float cornerRadius_ = 0;
    FillMethod fillMethod_ = FillMethod::None;
    float fillAmount_ = 1;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
};

// Screen quad of a local rectangle under a world transform and the camera.
Quad screenQuad(const Affine& world, const Rect& local);

}  // namespace engine
