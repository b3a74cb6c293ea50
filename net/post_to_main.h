#pragma once
// How a worker thread hands a completion to the main thread. The client gives its frame loop's
// queue (engine::MainQueue::poster()); this layer never learns what runs the game.
#include <functional>

namespace transport {

// Thread-safe: called from worker threads, possibly several at once.
using PostToMain = std::function<void(std::function<void()> task)>;

}  // namespace transport
