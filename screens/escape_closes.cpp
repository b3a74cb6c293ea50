#include "screens/escape_closes.h"

#include "engine/ui/button.h"

namespace screens {

bool EscapeCloses::onBackKey() {
    auto* button = dynamic_cast<engine::Button*>(parent());
    if (!button || !button->activeInHierarchy() || !button->interactableInHierarchy()) return false;
    // A pop-up parked out of sight (faded out or scaled to nothing) leaves the key to what shows.
    const engine::Vec3 scale = button->lossyScale();
    if (button->worldAlpha() < 0.01f || scale.x < 0.01f || scale.y < 0.01f) return false;
    button->click();
    return true;
}

}  // namespace screens
