/*
 * Fills a picture slot from a built-in avatar or a web download. LoadIMG chooses by the url's
 * text: an avatar is shown within the call, while a web picture goes to the shared fetch function
 * and returns through downloaded and DecodePicture to showPicture. ticket_ ties an answer to the
 * download still wanted. SetFetch has to run before a web picture is requested, and onAwake
 * creates the two images the other methods work on.
 */
#include "state/img_loader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/resources.h"
#include "state/gs.h"

namespace {

// One function shared by every slot; the local static is built on first use, so SetFetch does not
// depend on static initialization order.
IMGLoader::Fetch& fetchSlot() {
    static IMGLoader::Fetch fetch;
    return fetch;
}

// rfind with position 0 can match only at the start, so this is a case-sensitive prefix test.
bool isWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

void IMGLoader::SetFetch(Fetch fetch) { fetchSlot() = std::move(fetch); }

std::shared_ptr<engine::Bitmap> IMGLoader::DecodePicture(const std::string& bytes, std::string& error) {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
    // SDL reads the bytes in place without copying, so they must stay alive until decoding ends;
    // an empty string gives null here.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = SDL_GetError();
        return nullptr;
    }
    // Only the two formats pictures come in; other decoders stay out of reach of web content.
    const bool png = IMG_isPNG(rw), jpg = IMG_isJPG(rw);
    if (!png && !jpg) {
        SDL_RWclose(rw);
        error = "not a PNG or JPEG picture";
        return nullptr;
    }
    // The 1 lets SDL_image close rw whether or not decoding succeeds, so the paths below must not
    // close it again.
    SDL_Surface* raw = IMG_LoadTyped_RW(rw, 1, png ? "PNG" : "JPG");
    if (!raw) {
        error = IMG_GetError();
        return nullptr;
    }
    std::shared_ptr<engine::Bitmap> out;
    if (raw->w <= 0 || raw->h <= 0 || raw->w > kMaxPictureSide || raw->h > kMaxPictureSide) {
        error = "picture of " + std::to_string(raw->w) + "x" + std::to_string(raw->h) + " pixels";
    } else if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0)) {
        out = std::make_shared<engine::Bitmap>(rgba->w, rgba->h);
        SDL_LockSurface(rgba);
        // Copied row by row because pitch may exceed w * 4, while the bitmap's rows are packed: at
        // 100 pixels wide, row 2 goes to byte 800.
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(out->data() + static_cast<size_t>(y) * rgba->w * 4,
                        static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                        static_cast<size_t>(rgba->w) * 4);
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
        out->touch();
    } else {
        error = SDL_GetError();
    }
    SDL_FreeSurface(raw);
    return out;
}

void IMGLoader::onAwake() {
    auto pic = addChild<engine::Image>("Icon");
    pic->setSize(size());
    pic->setPreserveAspect(true);
    pic->setColor(engine::Color::rgba8(60, 70, 84));
    pic->setRaycastTarget(false);
    icon = pic;
    auto spin = addChild<engine::Image>("Preloader");
    const float side = std::min(size().x, size().y) * 0.45f;
    spin->setSize(side, side);
    spin->setColor(engine::Color::rgba8(242, 193, 78));
    // Half the side as radius turns the square into a disc; the three-quarter fill leaves a gap
    // that makes the rotation visible.
    spin->setCornerRadius(side / 2);
    spin->setFillMethod(engine::FillMethod::Radial360);
    spin->setFillAmount(0.75f);
    spin->setRaycastTarget(false);
    spin->setActive(false);
    preloader = spin;
    _rectLoader = spin;
}

void IMGLoader::ShowPreLoader(bool show) {
    if (auto p = preloader.lock()) p->setActive(show);
}

void IMGLoader::LoadIMG(const std::string& url) {
    ShowPreLoader(true);
    if (url.empty()) {
        ShowPreLoader(false);
        return;
    }
    if (url.find("http") != std::string::npos) {
        // If two downloads start in turn with tickets 1 and 2, the answer carrying 1 no longer
        // equals ticket_ and is dropped.
        const std::uint64_t ticket = ++ticket_;
        if (!isWebAddress(url)) return;  // "http" inside something else: nothing to fetch
        // The slot may be gone when the answer arrives, so the callback locks a reference instead
        // of capturing this.
        auto done = [self = ref<IMGLoader>(), ticket](bool ok, const std::string& body) {
            if (auto me = self.lock()) me->downloaded(ticket, ok, body);
        };
        if (fetchSlot()) fetchSlot()(url, std::move(done));
        return;
    }
    const std::string name = "U_" + url;
    engine::SpritePtr sprite;
    // With a GS, only its loaded list is searched, and the last sprite of that name wins; url "3"
    // looks for "U_3".
    if (GS::Inst) {
        for (const auto& s : GS::Inst->assets.Temp_pic)
            if (s && s->name == name) sprite = s;
    } else if (engine::Resources::has("Avatar/", name)) {
        sprite = engine::Resources::sprite("Avatar/", name);
    }
    if (!sprite) return;
    ShowPreLoader(false);
    showPicture(sprite);
}

void IMGLoader::downloaded(std::uint64_t ticket, bool ok, const std::string& body) {
    // An abandoned download (slot disabled meanwhile) changes nothing.
    if (ticket != ticket_ || !ok) return;
    std::string error;
    auto bitmap = DecodePicture(body, error);
    if (!bitmap) return;
    ShowPreLoader(false);
    showPicture(std::make_shared<engine::Sprite>(engine::Sprite{"download", bitmap}));
}

// White replaces the dark placeholder colour set in onAwake; isLoaded is not reset by later loads.
void IMGLoader::showPicture(engine::SpritePtr sprite) {
    isLoaded = true;
    if (auto i = icon.lock()) {
        i->setSprite(std::move(sprite));
        i->setColor(engine::Color::white());
    }
}

engine::SpritePtr IMGLoader::loadedPic() const {
    auto i = icon.lock();
    return i ? i->sprite() : nullptr;
}

void IMGLoader::onDisable() {
    // Abandons a download under way: its answer will find a newer ticket.
    ++ticket_;
}

void IMGLoader::update() {
    // The slot may be resized after creation; the picture fills it, the spinner sits in it.
    if (auto i = icon.lock()) i->setSize(size());
    auto p = preloader.lock();
    if (!p || !p->activeInHierarchy()) return;
    const float side = std::min(size().x, size().y) * 0.45f;
    p->setSize(side, side);
    p->setCornerRadius(side / 2);
    auto e = p->localEulerAngles();
    // Eight degrees a call makes a full turn in 45 updates, so the speed follows the frame rate.
    p->setLocalEulerAngles({e.x, e.y, e.z - 8});
}
