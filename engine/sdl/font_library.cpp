/*
 * Opens fonts on demand, keeps them by face and pixel size, and uses them to measure text or draw
 * it into RGBA pixels. Both render() and measure() get their font through font(), which finds the
 * file and caches the result. Failures give an empty result rather than an exception, with the
 * reason kept in error_ for most of them.
 */
#include "engine/sdl/font_library.h"

#include <cstdlib>
#include <filesystem>

namespace engine::sdl {

namespace {

const char* fileName(FontFace face) {
    switch (face) {
        case FontFace::Sans: return "DejaVuSans.ttf";
        case FontFace::SansBold: return "DejaVuSans-Bold.ttf";
        case FontFace::SerifBold: return "DejaVuSerif-Bold.ttf";
        case FontFace::Mono: return "DejaVuSansMono.ttf";
    }
    return "DejaVuSans.ttf";
}

}  // namespace

FontLibrary& FontLibrary::shared() {
    static FontLibrary library;
    return library;
}

FontLibrary::FontLibrary() {
    // TTF_Init() returns 0 on success; it is skipped when the library is already initialised.
    ready_ = TTF_WasInit() > 0 || TTF_Init() == 0;
    if (!ready_) error_ = TTF_GetError();
}

FontLibrary::~FontLibrary() {
    for (auto& [key, font] : open_) TTF_CloseFont(font);
    // TTF_Quit is left to process exit: the window may still draw text while statics unwind.
}

std::string FontLibrary::locate(FontFace face) {
    namespace fs = std::filesystem;
    std::vector<fs::path> folders;
    // The environment folder comes first, so its fonts win over the system ones.
    if (const char* dir = std::getenv("TONK_FONT_DIR")) folders.emplace_back(dir);
    folders.emplace_back("/usr/share/fonts/truetype/dejavu");
    for (const auto& folder : folders) {
        std::error_code ec;
        auto file = folder / fileName(face);
        // The error_code overload reports an unreadable or missing folder as false instead of
        // throwing, and the search goes on.
        if (fs::is_regular_file(file, ec)) return file.string();
    }
    return {};
}

TTF_Font* FontLibrary::font(FontFace face, int pixelSize) {
    if (!ready_ || pixelSize <= 0) return nullptr;
    auto key = std::make_tuple(face, pixelSize);
    // The library owns the returned font and closes it in the destructor, so callers must not.
    // Failures are not cached; a later call tries again.
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    std::string file = locate(face);
    if (file.empty()) {
        error_ = std::string("font file not found: ") + fileName(face) + " (install fonts-dejavu-core)";
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    if (!font) {
        error_ = TTF_GetError();
        return nullptr;
    }
    open_[key] = font;
    return font;
}

TextMask FontLibrary::render(FontFace face, int pixelSize, const std::string& utf8) {
    TextMask mask;
    TTF_Font* f = font(face, pixelSize);
    if (!f || utf8.empty()) return mask;
    // The text is drawn in white, so the glyph shapes are carried by the alpha channel.
    SDL_Surface* raw = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!raw) {
        error_ = TTF_GetError();
        return mask;
    }
    // RGBA32 means the bytes lie in the order R, G, B, A on either endianness, which the plain
    // byte copy below relies on.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!surface) {
        error_ = SDL_GetError();
        return mask;
    }
    mask.width = surface->w;
    mask.height = surface->h;
    mask.rgba.resize(size_t(mask.width) * mask.height * 4);
    SDL_LockSurface(surface);
    for (int y = 0; y < mask.height; ++y) {
        // Surface rows may be padded, so they are stepped by pitch while the mask is packed: at
        // width 10, row 2 starts at byte 80 of the mask.
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + size_t(y) * surface->pitch;
        std::copy(row, row + mask.width * 4, mask.rgba.begin() + size_t(y) * mask.width * 4);
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return mask;
}

std::pair<int, int> FontLibrary::measure(FontFace face, int pixelSize, const std::string& utf8) {
    TTF_Font* f = font(face, pixelSize);
    if (!f) return {0, 0};
    int w = 0, h = 0;
    // Empty text has no width but still takes up a line's height.
    if (utf8.empty()) return {0, TTF_FontHeight(f)};
    if (TTF_SizeUTF8(f, utf8.c_str(), &w, &h) != 0) return {0, 0};
    return {w, h};
}

}  // namespace engine::sdl
