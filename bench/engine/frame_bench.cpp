// Frame cost of a busy headless scene: 300 nodes (images and texts under panels), 150 running
// tweens and 20 routines; one iteration is one tick at 60 frames per second plus one render.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/null_renderer.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace {

using namespace engine;

// Its routine never returns, so each ticker keeps one routine being suspended and resumed for the
// whole run.
class Ticker : public Node {
public:
    int steps = 0;
    Routine run(float wait) {
        for (;;) {
            co_await WaitSeconds{wait};
            ++steps;
            // Puts a frame between rounds whatever a zero wait does; four of the twenty tickers
            // pass 0.
            co_await NextFrame{};
        }
    }
};

void BM_Frame(benchmark::State& state) {
    Scene scene;
    NullRenderer renderer(state.range(0) != 0);
    std::vector<NodePtr> movers;
    int made = 0;
    for (int p = 0; p < 30; ++p) {
        auto panel = scene.root()->addChild<Image>("panel" + std::to_string(p));
        panel->setSize(120, 120);
        // Integer division gives the row: panel 29 is column 5, row 4, at (500, 280), which
        // centres the 6 by 5 grid on the origin.
        panel->setLocalPosition(float(p % 6) * 200 - 500, float(p / 6) * 140 - 280);
        ++made;
        for (int c = 0; c < 9; ++c, ++made) {
            // Three texts and six images per panel, so movers ends up with 270 entries.
            if (c % 3 == 0) {
                auto t = panel->addChild<Text>("label");
                t->setText("<color=yellow>" + std::to_string(c) + "</color> chips");
                t->setSize(100, 30);
                movers.push_back(t);
            } else {
                auto img = panel->addChild<Image>("card");
                img->setSize(30, 40);
                img->setCornerRadius(4);
                movers.push_back(img);
            }
        }
    }
    for (size_t i = 0; i < 150; ++i) {
        // Multiplying before dividing spreads the picks over all 270 movers without repeats: i = 1
        // gives 1, 2 gives 3, 149 gives 268.
        const auto& n = movers[i * movers.size() / 150];
        // One pass lasts 0.5 to 1.1 s, at most 66 ticks; the loop keeps the tweens in the load
        // after that.
        Tween::localMove(n, {float(i % 40), float(i % 25), 0}, 0.5f + float(i % 7) * 0.1f)
            ->setTrans(Trans::Back)
            ->setLoop(Loop::PingPong);
    }
    std::vector<std::shared_ptr<Ticker>> tickers;
    for (int r = 0; r < 20; ++r, ++made) {
        auto t = scene.root()->addChild<Ticker>("ticker");
        t->startRoutine(t->run(0.05f * float(r % 5)));
        tickers.push_back(t);
    }
    for (auto _ : state) {
        scene.tick(1.0 / 60);
        scene.render(renderer);
    }
    // 30 panels, 270 children and 20 tickers make 320; the root is not counted.
    state.counters["nodes"] = made;
    // Read after the loop, so tweens or routines that ended early would show as a lower count.
    state.counters["tweens"] = double(scene.scheduler().tweenCount());
    state.counters["routines"] = double(scene.scheduler().routineCount());
}
// Argument: 0 = draw calls discarded, 1 = recorded (as tests do).
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
