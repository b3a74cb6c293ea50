/*
 * Drives the scripted web through its getter as a client would: set a route, ask for the address,
 * drain the main queue, then check the answer. The cases cover served, failed, unknown, held and
 * forgotten addresses, and a web destroyed while an answer is still queued.
 */
#include "engine/main_queue.h"
#include "tests/support/scripted_web.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class ScriptedWebTest : public ::testing::Test {
protected:
    // Discards answers a test left behind in the shared queue, so they cannot run during the next
    // test.
    void TearDown() override { engine::MainQueue::instance().clear(); }
    void runQueue() { engine::MainQueue::instance().drain(); }

    // Only for addresses that answer by themselves. The callback writes to a local by reference,
    // so it has to run in the drain below, before this returns.
    std::optional<transport::HttpResponse> get(support::ScriptedWeb& web, const std::string& url) {
        std::optional<transport::HttpResponse> got;
        web.getter()(url, [&got](const transport::HttpResponse& r) { got = r; });
        EXPECT_FALSE(got) << "answers come on the next frame, not inside the call";
        runQueue();
        return got;
    }
};

TEST_F(ScriptedWebTest, ServedFailedAndUnknownAddresses) {
    support::ScriptedWeb web;
    web.serve("http://127.0.0.1:47600/config", 200, "cipher text");
    web.serve("http://127.0.0.1:47600/gone", 404, "not here");
    web.fail("http://127.0.0.1:47600/", "Timeout was reached");
    struct Case {
        const char* url;
        long status;
        const char* body;
        // Whether an error text is expected. A 404 is still an answer, so it carries no error and
        // yet is not ok(); a failed or unknown address has status 0 and an error.
        bool error;
        bool ok;
    };
    const Case cases[] = {
        {"http://127.0.0.1:47600/config", 200, "cipher text", false, true},
        {"http://127.0.0.1:47600/gone", 404, "not here", false, false},
        {"http://127.0.0.1:47600/", 0, "", true, false},
        {"http://127.0.0.1:9/unknown", 0, "", true, false},
    };
    for (const auto& c : cases) {
        auto r = get(web, c.url);
        ASSERT_TRUE(r) << c.url;
        EXPECT_EQ(r->status, c.status) << c.url;
        EXPECT_EQ(r->body, c.body) << c.url;
        EXPECT_EQ(!r->error.empty(), c.error) << c.url;
        EXPECT_EQ(r->ok(), c.ok) << c.url;
    }
    EXPECT_EQ(web.requested().size(), 4u);
    EXPECT_EQ(web.requestCount("http://127.0.0.1:47600/config"), 1);
}

TEST_F(ScriptedWebTest, HeldRequestsWaitForTheirAnswer) {
    support::ScriptedWeb web;
    web.hold("http://x/config");
    int answers = 0;
    web.getter()("http://x/config", [&](const transport::HttpResponse& r) { answers += r.status == 200; });
    web.getter()("http://x/config", [&](const transport::HttpResponse& r) { answers += r.status == 200; });
    runQueue();
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(web.heldCount(), 2u);
    EXPECT_EQ(web.answerHeld("http://x/other", 200, ""), 0);
    // The return value counts the requests released, here both, but their callbacks run only in
    // the next drain.
    EXPECT_EQ(web.answerHeld("http://x/config", 200, "{}"), 2);
    runQueue();
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(web.heldCount(), 0u);
}

TEST_F(ScriptedWebTest, ForgottenAddressIsRefusedAgain) {
    support::ScriptedWeb web;
    web.serve("http://x/", 200, "ok");
    web.forget("http://x/");
    auto r = get(web, "http://x/");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->error.empty());
}

TEST_F(ScriptedWebTest, AnswersForAGoneWebAreDropped) {
    auto web = std::make_unique<support::ScriptedWeb>();
    web->serve("http://x/", 200, "ok");
    bool called = false;
    auto getter = web->getter();
    getter("http://x/", [&](const transport::HttpResponse&) { called = true; });
    // The answer is already queued and the getter copy still exists, yet the callback must not run
    // once the web is gone.
    web.reset();
    runQueue();
    EXPECT_FALSE(called);
}

}  // namespace
