#pragma once
// Delayed work on the game thread. The real one is GameLoop; tests drive a manual clock.
#include <cstdint>
#include <functional>

namespace server::game {

class Scheduler {
public:
    using Task = std::function<void()>;
    using TimerId = uint64_t;

    virtual ~Scheduler() = default;
    // Runs `task` on the game thread after `seconds`; the id cancels it.
    virtual TimerId after(double seconds, Task task) = 0;
    // Cancelling a timer that already ran, or an unknown id, does nothing.
    virtual void cancel(TimerId id) = 0;
    // Seconds on this scheduler's clock (only differences mean anything).
    virtual double now() const = 0;
};

}  // namespace server::game
