// The draw list: recorded each frame, compared with the last one, and replayed in full or in part.
#include "engine/sdl/sdl_renderer.h"

#include "engine/sdl/sdl_pixels.h"

#include <cmath>

namespace engine::sdl {

// The bitmap pointer is not compared; id and version stand for it, so a picture whose version
// changed counts as different.
bool SdlRenderer::ImageCmd::operator==(const ImageCmd& o) const {
    return bitmapId == o.bitmapId && bitmapVersion == o.bitmapVersion && quad.center == o.quad.center &&
           quad.width == o.quad.width && quad.height == o.quad.height && quad.angle == o.quad.angle &&
           quad.flipX == o.quad.flipX && quad.flipY == o.quad.flipY && color == o.color &&
           cornerRadius == o.cornerRadius && fill == o.fill && fillAmount == o.fillAmount &&
           fillOrigin == o.fillOrigin && fillClockwise == o.fillClockwise;
}

bool SdlRenderer::TextCmd::operator==(const TextCmd& o) const {
    if (runs.size() != o.runs.size()) return false;
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto &a = runs[i], &b = o.runs[i];
        if (a.text != b.text || !(a.color == b.color) || !(a.position == b.position) || a.fontSize != b.fontSize ||
            a.bold != b.bold) {
            return false;
        }
    }
    return true;
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Textures in the renderer's first format: the software renderer blends ARGB onto its
    // window surface many times faster than our RGBA (a conversion in every pixel of every draw).
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.num_texture_formats > 0) {
        const Uint32 first = info.texture_formats[0];
        // Only a 4-byte format with alpha is taken; otherwise textureFormat_ keeps its RGBA
        // default.
        if (SDL_BYTESPERPIXEL(first) == 4 && SDL_ISPIXELFORMAT_ALPHA(first)) textureFormat_ = first;
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
}

// The caches own their textures, and these must go while the window's renderer still exists.
SdlRenderer::~SdlRenderer() {
    for (auto& [id, t] : textures_) SDL_DestroyTexture(t.texture);
    for (auto& [key, t] : texts_) SDL_DestroyTexture(t.texture);
    for (auto& [key, t] : prepared_) SDL_DestroyTexture(t.texture);
    for (auto& [radius, t] : corners_) SDL_DestroyTexture(t);
    if (background_.texture) SDL_DestroyTexture(background_.texture);
}

void SdlRenderer::beginFrame(Color clearColor) {
    clear_ = clearColor;
    commands_.clear();
}

void SdlRenderer::drawImage(const ImageDraw& d) {
    // Id and version are noted at recording time, so a later change to the bitmap shows up against
    // this entry. A missing bitmap gets 0 for both.
    commands_.push_back(ImageCmd{d.bitmap, d.bitmap ? d.bitmap->id() : 0, d.bitmap ? d.bitmap->version() : 0, d.quad,
                                 d.color, d.cornerRadius, d.fill, d.fillAmount, d.fillOrigin, d.fillClockwise});
}

void SdlRenderer::drawText(const TextDraw& text) { commands_.push_back(TextCmd{text.runs}); }

void SdlRenderer::pushClip(const Rect& r) { commands_.push_back(ClipCmd{r}); }

void SdlRenderer::popClip() { commands_.push_back(PopCmd{}); }

void SdlRenderer::endFrame() {
    ++framesSubmitted_;
    bool same = !invalidated_ && commands_ == previous_ && clear_ == previousClear_;
    // Must come before the swap, while commands_ is still the new list and previous_ the last one
    // drawn.
    const std::optional<std::vector<SDL_Rect>> damage = same ? std::nullopt : damagedAreas();
    // From here on previous_ is the new list, which replay() reads, and commands_ the old one,
    // which keepBackground() is given. beginFrame() empties the latter and so reuses its storage.
    std::swap(commands_, previous_);
    previousClear_ = clear_;
    if (same) return;
    invalidated_ = false;
    keepBackground(commands_);
    // Each area gets its own pass over the list, clipped to that area; the frame is presented once
    // after them all.
    if (damage) {
        for (const auto& area : *damage) replay(&area);
        ++framesDrawnInPart_;
    } else {
        replay(nullptr);
    }
    SDL_RenderPresent(renderer_);
    ++framesDrawn_;
    sweepCaches();
}

void SdlRenderer::replay(const SDL_Rect* damage) {
    // Set before applyClip(), which limits everything drawn in this pass to it.
    if (damage) damage_ = *damage;
    else damage_.reset();
    clipStack_.clear();
    applyClip();
    SDL_Color c = toSdl(clear_);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    if (damage_) {
        // A clear ignores the clip: the changed part alone is cleared by a fill.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        if (damage_->w > 0 && damage_->h > 0) SDL_RenderFillRect(renderer_, &*damage_);
    } else {
        SDL_RenderClear(renderer_);
    }
    // The kept background stands for the first commands of the list, so the replay goes on after
    // them.
    const size_t first = drawBackground();
    for (size_t i = first; i < previous_.size(); ++i) {
        const Command& command = previous_[i];
        if (auto* image = std::get_if<ImageCmd>(&command)) {
            drawImageNow(*image);
        } else if (auto* text = std::get_if<TextCmd>(&command)) {
            drawTextNow(*text);
        } else if (auto* clip = std::get_if<ClipCmd>(&command)) {
            clipStack_.push_back({int(std::floor(clip->rect.x)), int(std::floor(clip->rect.y)),
                                  int(std::ceil(clip->rect.w)), int(std::ceil(clip->rect.h))});
            applyClip();
        } else {
            // A pop without a matching push is ignored.
            if (!clipStack_.empty()) clipStack_.pop_back();
            applyClip();
        }
    }
    // Back to the whole canvas, so no clip of this pass leaks into later drawing.
    damage_.reset();
    clipStack_.clear();
    applyClip();
}

void SdlRenderer::applyClip() {
    if (clipStack_.empty() && !damage_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        clip_.reset();
        return;
    }
    // Only the innermost clip is used, cut to the damaged area if there is one: damage 0,0 100x100
    // with a clip at 50,50 100x100 leaves 50,50 50x50. Without any overlap the result is empty.
    SDL_Rect r = clipStack_.empty() ? *damage_ : clipStack_.back();
    if (r.w <= 0 || r.h <= 0) r = {0, 0, 0, 0};
    if (damage_ && !clipStack_.empty() && !SDL_IntersectRect(&clipStack_.back(), &*damage_, &r)) r = {0, 0, 0, 0};
    clip_ = r;
    // An empty clip rectangle means "no clipping" to SDL; an empty clip must hide all.
    if (r.w <= 0 || r.h <= 0) r = {-10, -10, 1, 1};
    SDL_RenderSetClipRect(renderer_, &r);
}

// Lets callers skip drawing that cannot show. Without a clip it tests against the logical canvas
// size, and if none is set it answers true, since nothing can be ruled out.
bool SdlRenderer::reachesClip(const Rect& bounds) const {
    SDL_Rect clip{0, 0, 0, 0};
    if (clip_) {
        clip = *clip_;
        if (clip.w <= 0 || clip.h <= 0) return false;
    } else {
        SDL_RenderGetLogicalSize(renderer_, &clip.w, &clip.h);
        if (clip.w <= 0 || clip.h <= 0) return true;
    }
    // Strict comparisons: bounds that merely touch an edge do not count. A picture starting at x
    // 100 is outside a clip that spans 0 to 100.
    return bounds.x < float(clip.x + clip.w) && bounds.x + bounds.w > float(clip.x) &&
           bounds.y < float(clip.y + clip.h) && bounds.y + bounds.h > float(clip.y);
}

}  // namespace engine::sdl
