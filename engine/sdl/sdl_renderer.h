#pragma once
// The engine's renderer on an SDL2 renderer: bitmaps become textures on first use, text is set
// with SDL2_ttf, everything is drawn as triangles so rotation, the y-flip squash, fill amounts
// and rounded panels share one path. A frame whose draw list equals the previous one is not
// drawn again, so an idle window costs almost nothing.
#include "engine/renderer.h"

#include <SDL.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace engine::sdl {

class SdlRenderer : public Renderer {
public:
    // The renderer is the window's; it must outlive this object.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void beginFrame(Color clearColor) override;
    void endFrame() override;
    void drawImage(const ImageDraw& image) override;
    void drawText(const TextDraw& text) override;
    void pushClip(const Rect& screenRect) override;
    void popClip() override;
    float textWidth(std::string_view utf8, float fontSize, bool bold) const override;
    float lineHeight(float fontSize) const override;

    // The next frame is drawn even if nothing changed (window resized or exposed).
    void invalidate() { invalidated_ = true; }
    // Draws the last frame again and writes it as a PNG (temporary file, then rename).
    // Returns an empty string on success, otherwise what went wrong.
    std::string saveScreenshot(const std::filesystem::path& file);
    // Frames actually drawn versus frames submitted: idle frames are skipped.
    long long framesDrawn() const { return framesDrawn_; }
    long long framesSubmitted() const { return framesSubmitted_; }

private:
    struct ImageCmd {
        const Bitmap* bitmap;
        uint64_t bitmapId, bitmapVersion;
        Quad quad;
        Color color;
        float cornerRadius;
        FillMethod fill;
        float fillAmount;
        int fillOrigin;
        bool fillClockwise;
        bool operator==(const ImageCmd&) const;
    };
    struct TextCmd {
        std::vector<TextRunDraw> runs;
        bool operator==(const TextCmd&) const;
    };
    struct ClipCmd {
        Rect rect;
        bool operator==(const ClipCmd&) const = default;
    };
    struct PopCmd {
        bool operator==(const PopCmd&) const = default;
    };
    using Command = std::variant<ImageCmd, TextCmd, ClipCmd, PopCmd>;

    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
        int width = 0, height = 0;
        long long lastUsed = 0;
    };

    void replay();
    void drawImageNow(const ImageCmd& cmd);
    void drawTextNow(const TextCmd& cmd);
    SDL_Texture* textureFor(const ImageCmd& cmd);
    // A white rounded square of the radius, smoothed at its edge, that flat rounded panels are
    // cut from in nine pieces (so their corners are anti-aliased at any size).
    SDL_Texture* cornerTexture(int radius);
    void drawRoundedPanel(const ImageCmd& cmd, SDL_Color color);
    CachedTexture* textTexture(const TextRunDraw& run, int pixelSize);
    void sweepCaches();

    SDL_Renderer* renderer_;
    Color clear_ = Color::black();
    Color previousClear_ = Color::black();
    std::vector<Command> commands_, previous_;
    std::vector<SDL_Rect> clipStack_;
    std::map<uint64_t, CachedTexture> textures_;
    std::map<std::tuple<std::string, int, bool>, CachedTexture> texts_;
    std::map<int, SDL_Texture*> corners_;
    bool invalidated_ = true;
    long long framesDrawn_ = 0, framesSubmitted_ = 0;
};

}  // namespace engine::sdl
