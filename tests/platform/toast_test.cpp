/*
 * Tests how long a notice stays up and how the queue moves from one to the next. show() adds a
 * notice, advance() passes time to the one on display, and current() is empty when none is left.
 */
#include "platform/toast_queue.h"

#include <gtest/gtest.h>

namespace {

TEST(ToastSeconds, CodeOneIsLongEverythingElseShort) {
    struct Case {
        int code;
        double seconds;
    };
    for (auto c : {Case{1, 3.5}, Case{0, 2.0}, Case{2, 2.0}, Case{3, 2.0}, Case{-1, 2.0}}) {
        EXPECT_DOUBLE_EQ(platform::toastSeconds(c.code), c.seconds) << "code " << c.code;
    }
}

TEST(ToastQueue, ShowsNoticesOneAfterAnotherForTheirDuration) {
    platform::ToastQueue queue;
    EXPECT_FALSE(queue.current());
    queue.show("first", 2);
    queue.show("second", 1);
    EXPECT_EQ(queue.current(), "first");
    // A code 2 notice lasts 2.0 s: it is still up at 1.9 and gone at exactly 2.0. The next one
    // starts from zero with its own 3.5 s.
    queue.advance(1.9);
    EXPECT_EQ(queue.current(), "first");
    queue.advance(0.1);
    EXPECT_EQ(queue.current(), "second");
    EXPECT_DOUBLE_EQ(queue.currentDuration(), 3.5);
    queue.advance(3.4);
    EXPECT_EQ(queue.current(), "second");
    queue.advance(0.1);
    EXPECT_FALSE(queue.current());
    EXPECT_DOUBLE_EQ(queue.shownFor(), 0);
}

TEST(ToastQueue, ALongFrameEndsOnlyTheCurrentNotice) {
    platform::ToastQueue queue;
    queue.show("a", 2);
    queue.show("b", 2);
    // Both notices together need only 4 s, yet the rest of the 30 is dropped so that "b" is seen
    // at all.
    queue.advance(30);
    EXPECT_EQ(queue.current(), "b");
    EXPECT_DOUBLE_EQ(queue.shownFor(), 0);
}

TEST(ToastQueue, RepeatedWaitingNoticeIsKeptOnce) {
    platform::ToastQueue queue;
    queue.show("same", 2);
    queue.show("same", 2);  // the shown one and one waiting copy
    queue.show("same", 2);
    queue.show("same", 2);
    EXPECT_EQ(queue.pending(), 2u);
    queue.show("other", 2);
    EXPECT_EQ(queue.pending(), 3u);
}

TEST(ToastQueue, TimeWithoutNoticesIsNotBanked) {
    platform::ToastQueue queue;
    queue.advance(10);
    queue.show("late", 2);
    EXPECT_EQ(queue.current(), "late");
    EXPECT_DOUBLE_EQ(queue.shownFor(), 0);
}

}  // namespace
