#include "engine/ui/image.h"

#include <cmath>

namespace engine {

Quad screenQuad(const Affine& m, const Rect& r) {
    Quad q;
    q.center = m.apply({r.x + r.w / 2, r.y + r.h / 2});
    Vec2 xAxis = m.applyVector({r.w, 0});
    Vec2 yAxis = m.applyVector({0, r.h});
    q.width = xAxis.length();
    q.height = yAxis.length();
    // Screen space has y down, so an unmirrored node maps with a negative determinant. A
    // mirrored one is told as a flip about whichever axis leaves the smaller rotation.
    constexpr float kDeg = 180.0f / 3.14159265358979323846f;
    q.angle = std::atan2(xAxis.y, xAxis.x) * kDeg;
    if (m.determinant() > 0) {
        float asFlipX = std::atan2(-xAxis.y, -xAxis.x) * kDeg;
        if (std::fabs(asFlipX) < std::fabs(q.angle)) {
            q.flipX = true;
            q.angle = asFlipX;
        } else {
            q.flipY = true;
        }
    }
    if (std::fabs(q.angle) < 1e-4f) q.angle = 0;
    return q;
}

void Image::setNativeSize() {
    if (sprite_ && sprite_->bitmap) setSize(float(sprite_->bitmap->width()), float(sprite_->bitmap->height()));
}

Rect Image::drawnRect() const {
    Rect r = localRect();
    if (!preserveAspect_ || !sprite_ || !sprite_->bitmap || sprite_->bitmap->height() == 0 || r.h <= 0) return r;
    float aspect = float(sprite_->bitmap->width()) / float(sprite_->bitmap->height());
    if (r.w / r.h > aspect) {
        float w = r.h * aspect;
        return {r.x + (r.w - w) / 2, r.y, w, r.h};
    }
    float h = r.w / aspect;
    return {r.x, r.y + (r.h - h) / 2, r.w, h};
}

void Image::draw(Renderer& renderer, const DrawState& state) {
    const Bitmap* bitmap = sprite_ ? sprite_->bitmap.get() : nullptr;
    float a = color_.a * state.alpha;
    if (a <= 0) return;  // a clear panel still catches the pointer, but draws nothing
    ImageDraw d;
    d.name = name();
    d.bitmap = bitmap;
    d.quad = screenQuad(state.screen, drawnRect());
    d.color = color_.withAlpha(a);
    float scale = std::sqrt(std::fabs(state.screen.determinant()));
    d.cornerRadius = cornerRadius_ * scale;
    d.fill = fillMethod_;
    d.fillAmount = fillAmount_;
    d.fillOrigin = fillOrigin_;
    d.fillClockwise = fillClockwise_;
    if (d.fill != FillMethod::None && d.fillAmount <= 0) return;
    renderer.drawImage(d);
}

}  // namespace engine
