#pragma once
// NetworkPreLoader: the overlay that tells the player the connection is lost. It follows
// GS::linkLost() frame by frame, over every screen: shown (scale 1) from the drop until the login
// reply after the reconnection, with the tower icon filling and emptying on real time, so it keeps
// moving while the game's time is stopped.
#include "engine/node.h"
#include "engine/tween.h"
#include "engine/ui/image.h"

class NetworkPreLoader : public engine::Node {
public:
    static inline NetworkPreLoader* Inst = nullptr;

    engine::Ref<engine::Image> NwTowerIcon;  // filled from the bottom, 0 to 1

    void ShowNetworkError();
    void HideNetworkError();
    void AnimateIcon(float val);
    bool isShown() const { return localScale().x == 1; }

    void onAwake() override;
    void onDestroy() override;
    void update() override;

private:
    engine::TweenPtr iconTween_;
};
