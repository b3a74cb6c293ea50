// The browser build's libraries, end to end in a page: SDL2 opens the canvas, SDL2_image draws a
// PNG, SDL2_ttf writes a line in the game's font, SDL2_mixer takes a WAV clip like the ones the
// game synthesises, libcrypto encrypts through EVP, nlohmann-json reads a document. One line
// reports what each gave, for tests/web/smoke.sh to check against the native tools.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <emscripten.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <cstdio>
#include <string>

namespace {

SDL_Renderer* renderer = nullptr;
SDL_Texture* picture = nullptr;
SDL_Texture* caption = nullptr;
SDL_Rect pictureRect{}, captionRect{};

[[noreturn]] void fail(const char* step, const std::string& why) {
    std::printf("web-smoke FAILED at %s: %s\n", step, why.c_str());
    std::fflush(stdout);
    emscripten_force_exit(1);
    __builtin_unreachable();
}

// AES-128-CBC of `plain` under a fixed, public test key and vector, as lower-case hex.
std::string aesHex(const std::string& plain) {
    static const unsigned char key[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    static const unsigned char iv[16] = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    unsigned char out[64];
    int n = 0, tail = 0;
    const bool ok =
        ctx && plain.size() <= 32 && EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv) == 1 &&
        EVP_EncryptUpdate(ctx, out, &n, reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx, out + n, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) fail("aes", "EVP refused AES-128-CBC");
    std::string hex;
    char digits[3];
    for (int i = 0; i < n + tail; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", out[i]);
        hex += digits;
    }
    return hex;
}

// A tenth of a second of silence as a 16-bit mono WAV, the shape of the game's own clips.
std::string silentWav() {
    const int rate = 22050, samples = rate / 10;
    std::string wav = "RIFF____WAVEfmt ";
    auto put = [&wav](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) wav += char((v >> (8 * i)) & 0xff);
    };
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    wav += "data";
    put(samples * 2, 4);
    wav.append(std::size_t(samples) * 2, '\0');
    const uint32_t riff = uint32_t(wav.size() - 8);
    for (int i = 0; i < 4; ++i) wav[4 + i] = char((riff >> (8 * i)) & 0xff);
    return wav;
}

// Mixer trouble (a page without sound) is reported, not fatal: the game plays on muted.
std::string audioResult() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::string("off(") + SDL_GetError() + ")";
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) return std::string("off(") + Mix_GetError() + ")";
    const std::string wav = silentWav();
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1);
    if (!chunk) fail("wav", Mix_GetError());
    Mix_FreeChunk(chunk);
    return "wav";
}

void frame() {
    SDL_SetRenderDrawColor(renderer, 20, 90, 50, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, picture, nullptr, &pictureRect);
    SDL_RenderCopy(renderer, caption, nullptr, &captionRect);
    SDL_RenderPresent(renderer);
}

}  // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) fail("SDL_Init", SDL_GetError());
    SDL_Window* window = SDL_CreateWindow("web smoke", 0, 0, 960, 600, 0);
    if (!window) fail("window", SDL_GetError());
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) fail("renderer", SDL_GetError());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);

    const int wanted = IMG_INIT_PNG | IMG_INIT_JPG;
    if ((IMG_Init(wanted) & wanted) != wanted) fail("IMG_Init", IMG_GetError());
    SDL_Surface* png = IMG_Load("/smoke/picture.png");
    if (!png) fail("png", IMG_GetError());
    const int pngW = png->w, pngH = png->h;
    picture = SDL_CreateTextureFromSurface(renderer, png);
    SDL_FreeSurface(png);
    if (!picture) fail("png texture", SDL_GetError());
    pictureRect = {40, 40, 880, 880 * pngH / pngW};

    if (TTF_Init() != 0) fail("TTF_Init", TTF_GetError());
    TTF_Font* font = TTF_OpenFont("/smoke/font.ttf", 36);
    if (!font) fail("font", TTF_GetError());
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, "Tonk Table \xe2\x99\xa0\xe2\x99\xa5 in the browser",
                                               SDL_Color{255, 255, 255, 255});
    if (!text) fail("text", TTF_GetError());
    captionRect = {40, 540, text->w, text->h};
    caption = SDL_CreateTextureFromSurface(renderer, text);
    SDL_FreeSurface(text);
    if (!caption) fail("text texture", SDL_GetError());

    const std::string audio = audioResult();
    const std::string aes = aesHex("Tonk Table");
    const auto document = nlohmann::json::parse(R"({"decks": 2, "jokers": 2})", nullptr, false);
    if (document.is_discarded()) fail("json", "the document did not parse");
    const int cards = 52 * document.value("decks", 0) + document.value("jokers", 0);
    frame();
    std::printf("web-smoke ok renderer=%s png=%dx%d text=%dx%d audio=%s json-cards=%d aes-128-cbc=%s\n", info.name,
                pngW, pngH, captionRect.w, captionRect.h, audio.c_str(), cards, aes.c_str());
    std::fflush(stdout);
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
