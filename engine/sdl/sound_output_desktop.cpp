/*
 * Looks for signs of a sound output: first the environment variables, then a sound server's socket
 * in the runtime directory, then PCM device entries. The first sign found ends the search with an
 * empty string.
 */
#include <cstdlib>
#include <filesystem>

#include "engine/sdl/sound_output.h"

namespace engine::sdl {

// A driver chosen by name (SDL_AUDIODRIVER) is always tried.
std::string missingSoundOutput() {
    if (const char* driver = std::getenv("SDL_AUDIODRIVER"); driver && *driver) return {};
    if (const char* pulse = std::getenv("PULSE_SERVER"); pulse && *pulse) return {};
    // With an error code, a missing /dev/snd gives an empty loop instead of an exception.
    std::error_code ec;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::filesystem::path dir = runtime;
        if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec))
            return {};
    }
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec))
        if (entry.path().filename().string().rfind("pcm", 0) == 0) return {};
    return "this machine has no sound server or sound card";
}

}  // namespace engine::sdl
