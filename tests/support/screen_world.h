#pragma once
// A small headless world for testing one screen alone: the headless world with GS in it from the
// start, connected, keeping its cache in the test's folder.
#include "tests/support/headless_world.h"

namespace support {

class ScreenWorld : public HeadlessWorld {
protected:
    ScreenWorld() : HeadlessWorld("tonk-screen-") {}

    void SetUp() override {
        HeadlessWorld::SetUp();
        addGS([] { return true; });
        gs->wiring.cacheFolder = prefsDir / "cache";
        scene->tick(0);
    }
};

}  // namespace support
