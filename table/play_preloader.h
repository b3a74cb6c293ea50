#pragma once
// playPreloader: the table's busy overlay, raised just before a table request goes out and
// lifted by the next server message or after its time limit.
#include "engine/node.h"

class playPreloader : public engine::Node {
public:
    static inline playPreloader* Inst = nullptr;

    void EnablePreloader(float time);
    void DisablePreloader();
    bool isShowing() const;

    void onAwake() override;
    void onDestroy() override;

private:
    engine::Ref<engine::Node> overlay_;
    engine::Ref<engine::Node> spinner_;
};
