#pragma once
// Headless renderer: draws nothing, optionally records every call so tests can check what a
// frame would show. Measures text with the deterministic approximation.
#include <string>
#include <deque>

#include "engine/renderer.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    struct Call {
        enum class Kind { Image, Text, PushClip, PopClip } kind;
        std::string name;
        ImageDraw image;  // valid for Image (name points into `name`)
        TextDraw text;    // valid for Text
        Rect clip;        // valid for PushClip
    };

    explicit NullRenderer(bool record = false) : record_(record) {}
    // Starts or stops recording (stopping forgets what was recorded).
    void setRecording(bool record) {
        record_ = record;
        if (!record_) calls_.clear();
    }

    void beginFrame(Color) override;
    void endFrame() override {}
    void drawImage(const ImageDraw& image) override;
    void drawText(const TextDraw& text) override;
    void pushClip(const Rect& screenRect) override;
    void popClip() override;
    float textWidth(std::string_view utf8, float fontSize, bool bold) const override {
        return approx_.textWidth(utf8, fontSize, bold);
    }
    float lineHeight(float fontSize) const override { return approx_.lineHeight(fontSize); }

    // Calls of the last frame (cleared by beginFrame).
    const std::deque<Call>& calls() const { return calls_; }
    // First recorded call drawn for a node of that name, or null.
    const Call* find(std::string_view name) const;
    // Concatenated text of every text run of that node in the last frame.
    std::string textOf(std::string_view name) const;
    long long frames() const { return frames_; }

private:
    bool record_;
    long long frames_ = 0;
    std::deque<Call> calls_;  // deque: recorded names stay put
    ApproxFontMetrics approx_;
};

}  // namespace engine
