#pragma once
// LevelUP: the celebration of a level reached: the new level in a burst of gold that grows in,
// stays a moment and fades away, then removes itself (CompleteAnimation). Shown when the
// player's own profile reports a level above the one known so far.
#include <memory>

#include "engine/node.h"
#include "engine/ui/text.h"

class LevelUP : public engine::Node {
public:
    static constexpr float kGrowSeconds = 0.5f, kStaySeconds = 1.8f, kFadeSeconds = 0.5f;

    static inline engine::Ref<LevelUP> Inst;

    // The template (one at a time: a second rise shows its level on the open one).
    static std::shared_ptr<LevelUP> Show(engine::Node& parent, int level);

    engine::Ref<engine::Node> burst;
    engine::Ref<engine::Text> levelTxt;

    void CompleteAnimation();

    void onAwake() override;
    void onStart() override;
    void onDestroy() override;

private:
    engine::Routine animation();
};
