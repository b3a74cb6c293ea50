#pragma once
// The engine's renderer on an SDL2 renderer: bitmaps become textures on first use, text is set
// with SDL2_ttf. Upright rectangles are copies or fills, which SDL's software renderer does many
// times faster than triangles; turned pictures, fill amounts' pies and rounded outlines are
// triangles. What cannot change a pixel (alpha 0, outside the clip) is left out, and opaque
// pictures are copied without blending. A frame whose draw list equals the previous one is not
// drawn again, so an idle window costs almost nothing; on the software renderer a frame that
// changed is drawn again only where it changed, over a kept texture of its unchanging bottom.
#include "engine/renderer.h"

#include <SDL.h>

#include <filesystem>
#include <map>
#include <optional>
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
    // Of the frames drawn, those drawn only where they changed.
    long long framesDrawnInPart() const { return framesDrawnInPart_; }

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
        bool opaque = false;  // every pixel at full alpha
    };

    // Draws the last frame's list (previous_): all of it, or only what falls in `damage`.
    void replay(const SDL_Rect* damage);
    // The software renderer keeps the last frame in the window's surface: when the draw list
    // changed in parts of the canvas (a turn ring, a moving card), only those parts are drawn
    // again. Null for a full redraw.
    std::optional<std::vector<SDL_Rect>> damagedAreas();
    // Screen bounds of an image or text; null for a clip or its end.
    std::optional<Rect> boundsOf(const Command& command);
    void applyClip();
    // The software renderer draws the pictures at the bottom of the frame that stay the same
    // (the felt, the rail) into a texture once, then copies it as one opaque picture.
    // keepBackground (given the last frame's list) makes or renews it; drawBackground draws it
    // when it still lies beneath this frame and returns how many pictures it stands for.
    void keepBackground(const std::vector<Command>& before);
    size_t drawBackground();
    std::optional<SDL_FRect> textPlace(const TextRunDraw& run);
    float textScale() const;
    void drawImageNow(const ImageCmd& cmd);
    void drawTextNow(const TextCmd& cmd);
    CachedTexture* textureFor(const ImageCmd& cmd);
    // False when the screen rectangle lies wholly outside the current clip (or the canvas).
    bool reachesClip(const Rect& bounds) const;
    void setBlending(SDL_Texture* texture, bool blend);
    // An upright rectangle of the canvas: `part` of the texture (unit coordinates) copied to it,
    // or the colour filled in without a texture.
    void drawRect(SDL_Texture* texture, const CachedTexture* cached, const Rect& at, const Rect& part, SDL_Color color);
    // The software renderer fills a rounded picture's triangles pixel by pixel: an upright one
    // drawn at the same size frame after frame is stretched and rounded once, into a copy of that
    // size, then copied. False (nothing drawn) while the size is new (a tween's size lasts one
    // frame), on other renderers, or for square corners.
    bool drawPrepared(const ImageCmd& cmd, SDL_Color color);
    bool prepare(CachedTexture& entry, const Bitmap& bitmap, int width, int height, float radius);
    SDL_Texture* createTexture(int width, int height);
    // Our RGBA pixels into a texture of textureFormat_.
    void upload(SDL_Texture* texture, const uint8_t* rgba, int width, int height);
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
    std::optional<SDL_Rect> damage_;  // during a partial replay
    struct Background {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        Color clear;
        std::vector<Command> commands;  // what it shows, from the bottom
    } background_;
    std::optional<SDL_Rect> clip_;  // what is drawn into now; null: the whole canvas
    Uint32 textureFormat_ = SDL_PIXELFORMAT_RGBA32;
    std::vector<uint8_t> converted_;  // upload's scratch for a format other than RGBA
    std::map<uint64_t, CachedTexture> textures_;
    std::map<std::tuple<std::string, int, bool>, CachedTexture> texts_;
    std::map<int, SDL_Texture*> corners_;
    std::map<std::tuple<uint64_t, int, int, int>, CachedTexture>
        prepared_;  // bitmap id, width, height, radius in quarters
    bool software_ = false;
    bool invalidated_ = true;
    long long framesDrawn_ = 0, framesSubmitted_ = 0, framesDrawnInPart_ = 0;
};

}  // namespace engine::sdl
