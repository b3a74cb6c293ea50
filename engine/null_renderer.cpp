/*
 * Keeps a log of one frame's draw calls that can be queried by node name. beginFrame starts the
 * log afresh, the draw and clip calls add entries in the order they arrive while recording is on,
 * and find and textOf search them afterwards.
 */
#include "engine/null_renderer.h"

namespace engine {

void NullRenderer::beginFrame(Color) {
    ++frames_;
    calls_.clear();
}

void NullRenderer::drawImage(const ImageDraw& image) {
    if (!record_) return;
    Call call{Call::Kind::Image, std::string(image.name), image, {}, {}};
    calls_.push_back(std::move(call));
    // The incoming name is a view of the caller's string, so it is pointed at the entry's own
    // copy. This must follow the push: moving a short string can copy its characters, and a view
    // set earlier would still refer to the local.
    calls_.back().image.name = calls_.back().name;
}

void NullRenderer::drawText(const TextDraw& text) {
    if (!record_) return;
    Call call{Call::Kind::Text, std::string(text.name), {}, text, {}};
    calls_.push_back(std::move(call));
    calls_.back().text.name = calls_.back().name;
}

void NullRenderer::pushClip(const Rect& screenRect) {
    if (record_) calls_.push_back({Call::Kind::PushClip, {}, {}, {}, screenRect});
}

void NullRenderer::popClip() {
    if (record_) calls_.push_back({Call::Kind::PopClip, {}, {}, {}, {}});
}

const NullRenderer::Call* NullRenderer::find(std::string_view name) const {
    for (const auto& c : calls_)
        if ((c.kind == Call::Kind::Image || c.kind == Call::Kind::Text) && c.name == name) return &c;
    return nullptr;
}

std::string NullRenderer::textOf(std::string_view name) const {
    std::string out;
    for (const auto& c : calls_)
        if (c.kind == Call::Kind::Text && c.name == name)
            for (const auto& r : c.text.runs) out += r.text;
    return out;
}

}  // namespace engine
