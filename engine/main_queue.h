#pragma once
// The main thread's inbox: worker threads (network, downloads) post closures here and the frame
// loop runs them at the start of the next frame, so game state is only ever touched on the main
// thread. A loop that sleeps elsewhere (the window's event wait) installs a wake so that a post
// ends its sleep at once.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainQueue {
public:
    using Task = std::function<void()>;

    // The queue the frame loop drains. One per process.
    static MainQueue& instance();

    // Thread-safe; may be called from any thread, also while the queue is being drained.
    void post(Task task);

    // post() as a function, for the network's worker threads, which know no engine. The queue
    // must outlive whoever holds it (the process's queue always does).
    std::function<void(Task)> poster();

    // Runs every task posted before this call, in posting order; tasks posted while draining run
    // on the next call. Main thread only. Returns how many tasks ran.
    size_t drain();

    // Sleeps until a task is pending or `timeout` has passed, whichever comes first; true when a
    // task is pending. Main thread only: lets a loop with nothing to draw take a reply the moment
    // it arrives instead of at its next poll.
    bool waitFor(std::chrono::steady_clock::duration timeout);

    // Drops every pending task without running it (shutdown, test teardown).
    void clear();

    // Called by the first post after each drain (on the posting thread, with the queue locked:
    // it must not post), so a main thread sleeping outside waitFor wakes for the task. An empty
    // function removes it; once setWake returns, the old one is no longer called.
    void setWake(std::function<void()> wake);

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    bool waiting_ = false;  // only then does post() pay for a wake-up
    std::function<void()> wake_;
    bool woken_ = false;  // wake_ called since the last drain
    std::vector<Task> pending_;
};

}  // namespace engine
