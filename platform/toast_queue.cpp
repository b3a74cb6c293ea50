#include "platform/toast_queue.h"

namespace platform {

void ToastQueue::show(const std::string& text, int durationCode) {
    // A flood of identical notices (a button pressed many times) would keep the bottom of the
    // screen busy for minutes; one waiting copy is enough.
    if (!notices_.empty() && notices_.back().text == text && notices_.size() > 1) return;
    notices_.push_back({text, toastSeconds(durationCode)});
}

void ToastQueue::advance(double seconds) {
    if (seconds <= 0) return;
    if (notices_.empty()) return;
    shownFor_ += seconds;
    // A long frame ends the current notice only; the next one still gets its full time.
    if (shownFor_ >= notices_.front().seconds) {
        notices_.pop_front();
        shownFor_ = 0;
    }
}

std::optional<std::string> ToastQueue::current() const {
    if (notices_.empty()) return std::nullopt;
    return notices_.front().text;
}

double ToastQueue::currentDuration() const { return notices_.empty() ? 0 : notices_.front().seconds; }

}  // namespace platform
