#pragma once
// The DejaVu fonts through SDL2_ttf, opened once per size and weight and kept for the run. Used
// by the window's text drawing and by the generated art.
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace engine::sdl {

enum class FontFace { Sans, SansBold, SerifBold, Mono };

// One rendered line of text: straight-alpha RGBA, white, with the text's shape in the alpha.
struct TextMask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

class FontLibrary {
public:
    static FontLibrary& shared();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Null when the font file cannot be found or opened (the reason is in lastError()).
    TTF_Font* font(FontFace face, int pixelSize);
    TextMask render(FontFace face, int pixelSize, const std::string& utf8);
    // Width and height of a line in pixels; (0, 0) without a font.
    std::pair<int, int> measure(FontFace face, int pixelSize, const std::string& utf8);

    const std::string& lastError() const { return error_; }

    // Where a face's file lives: $TONK_FONT_DIR first, then the Debian font folder.
    static std::string locate(FontFace face);

private:
    FontLibrary();
    ~FontLibrary();
    std::map<std::tuple<FontFace, int>, TTF_Font*> open_;
    std::string error_;
    bool ready_ = false;
};

}  // namespace engine::sdl
