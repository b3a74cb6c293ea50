#include "app/scene_assembly.h"

#include "app/art/art_catalogue.h"
#include "app/gallery.h"
#include "app/toast_overlay.h"
#include "engine/audio.h"
#include "engine/scene.h"

namespace app {

SceneParts assembleScene(engine::Scene& scene, const SceneOptions& options) {
    SceneParts parts;
    art::registerGeneratedArt();
    art::installSounds(engine::Audio::current());
    scene.clearColor = engine::Color::rgba8(8, 40, 26);
    auto& root = *scene.root();

    if (options.gallery) {
        parts.gallery = root.addChild<Gallery>("Gallery");
    } else {
        // ---- game state and the server link

        // ---- screens
    }

    // ---- overlays (kept above every screen)
    if (options.toasts) parts.toastOverlay = root.addChild<ToastOverlay>("ToastOverlay", options.toasts);
    return parts;
}

}  // namespace app
