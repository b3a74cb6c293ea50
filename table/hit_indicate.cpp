#include "table/hit_indicate.h"

#include "engine/tween.h"

void HitIndicate::onEnable() {
    const engine::Vec3 base = localScale();
    engine::Tween::scale(shared_from_this(), base * _customeScale, 0.5f)->setLoop(engine::Loop::PingPong);
}

void HitIndicate::onDisable() { cancelTweens(); }
