/*
 * Each showing starts the pulse afresh from the stored scale; hiding cancels it and puts that
 * scale back.
 */
#include "table/hit_indicate.h"

#include "engine/tween.h"

void HitIndicate::onEnable() {
    if (!baseScale_) baseScale_ = localScale();
    setLocalScale(*baseScale_);
    engine::Tween::scale(shared_from_this(), *baseScale_ * _customeScale, 0.5f)->setLoop(engine::Loop::PingPong);
}

void HitIndicate::onDisable() {
    cancelTweens();
    if (baseScale_) setLocalScale(*baseScale_);
}
