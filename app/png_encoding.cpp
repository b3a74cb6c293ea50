/*
 * Turns a bitmap into PNG bytes by handing SDL_image a custom SDL stream whose callbacks write to
 * a vector. encodePng wraps the pixels in a surface without copying them, lets the encoder drive
 * the callbacks, and returns what they collected. The stream points to a ByteSink on encodePng's
 * stack, so it has to be closed before that function returns.
 */
#include "app/png_encoding.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace app {

namespace {

// A write-only SDL stream that appends to a byte vector: SDL has no growable memory stream.
struct ByteSink {
    std::vector<uint8_t>* bytes;
    size_t position = 0;
};

Sint64 sinkSize(SDL_RWops* rw) { return Sint64(static_cast<ByteSink*>(rw->hidden.unknown.data1)->bytes->size()); }

// A target past the end is allowed: the next write enlarges the vector and the gap is filled with
// zeros. A negative target fails and leaves the position alone.
Sint64 sinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    auto* sink = static_cast<ByteSink*>(rw->hidden.unknown.data1);
    Sint64 base = whence == RW_SEEK_SET   ? 0
                  : whence == RW_SEEK_CUR ? Sint64(sink->position)
                                          : Sint64(sink->bytes->size());
    Sint64 target = base + offset;
    if (target < 0) return SDL_SetError("seek before the start of the PNG buffer");
    sink->position = size_t(target);
    return target;
}

size_t sinkRead(SDL_RWops*, void*, size_t, size_t) {
    SDL_SetError("the PNG buffer is write-only");
    return 0;
}

// Overwrites or extends as needed: at position 10 of a 30-byte buffer, 25 bytes enlarge it to 35.
// The result counts objects, not bytes, as SDL expects.
size_t sinkWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* sink = static_cast<ByteSink*>(rw->hidden.unknown.data1);
    const size_t n = size * count;
    if (n == 0) return count;
    if (sink->bytes->size() < sink->position + n) sink->bytes->resize(sink->position + n);
    std::memcpy(sink->bytes->data() + sink->position, data, n);
    sink->position += n;
    return count;
}

// Frees the stream alone; the sink and its vector belong to encodePng.
int sinkClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

std::vector<uint8_t> encodePng(const engine::Bitmap& picture, std::string& error) {
    std::vector<uint8_t> bytes;
    if (picture.width() <= 0 || picture.height() <= 0) {
        error = "the picture is empty";
        return bytes;
    }
    // The surface borrows the pixels, so the picture must outlive it; the cast is needed because
    // SDL takes a non-const pointer, though saving only reads. Rows are packed, four bytes a
    // pixel.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture.pixels().data()), picture.width(),
                                           picture.height(), 32, picture.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = SDL_GetError();
        return bytes;
    }
    ByteSink sink{&bytes};
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        error = SDL_GetError();
        SDL_FreeSurface(surface);
        return bytes;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &sink;
    rw->size = sinkSize;
    rw->seek = sinkSeek;
    rw->read = sinkRead;
    rw->write = sinkWrite;
    rw->close = sinkClose;
    // The last argument makes SDL_image close the stream, which frees `rw` through sinkClose;
    // freeing it here again would be a double free.
    const int rc = IMG_SavePNG_RW(surface, rw, 1);
    SDL_FreeSurface(surface);
    if (rc != 0) {
        error = IMG_GetError();
        // Drops a partly written file, so that an empty result means failure.
        bytes.clear();
    }
    return bytes;
}

}  // namespace app
