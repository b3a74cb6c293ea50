/*
 * Fetches pages from a local Node server to check the blocking httpGet() and the queued
 * HttpClient. The plain HTTP tests build their requests from the port of one server shared by the
 * suite, while the HTTPS test starts a server per certificate. Answers with any status are told
 * apart from failures by the error text. HttpClient results arrive only while the test pumps its
 * MainQueue, so those tests have to pump before they look.
 */
#include "net/http_get.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/main_queue.h"
#include "tests/interop/node_peer.h"
#include "tests/net/pump.h"
#include "tests/support/test_cert.h"

namespace transport {
namespace {

using namespace std::chrono_literals;
using test::NodePeer;

// The server process is started once per suite and kept in a static. HttpGetCases counts as a
// suite of its own, so it starts and stops its own process through the same two functions.
class HttpGetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { peer_ = std::make_unique<NodePeer>("tests/net/http_server.js"); }
    static void TearDownTestSuite() { peer_.reset(); }
    // A fatal failure here makes gtest skip the test body, so no test sends requests to a server
    // that did not start.
    void SetUp() override { ASSERT_TRUE(peer_->running()) << peer_->failure(); }

    static HttpRequest request(const std::string& path) {
        HttpRequest r;
        r.url = "http://127.0.0.1:" + std::to_string(peer_->port()) + path;
        r.totalTimeout = 5s;
        return r;
    }

    static inline std::unique_ptr<NodePeer> peer_;
};

struct GetCase {
    std::string path;
    long status;
    std::string body;
    std::string error;  // part of the message, or empty for an answer
    std::size_t cap = 8 * 1024 * 1024;
};

class HttpGetCases : public HttpGetTest, public ::testing::WithParamInterface<GetCase> {};

TEST_P(HttpGetCases, Blocking) {
    const auto& c = GetParam();
    auto req = request(c.path);
    req.maxBodyBytes = c.cap;
    // Replaces the 5 s of request() so that the "/slow" row ends after half a second.
    req.totalTimeout = 500ms;
    const HttpResponse r = httpGet(req);
    EXPECT_EQ(r.status, c.status);
    if (c.error.empty()) {
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.body, c.body);
    } else {
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        // Checked apart from the status, because the capped "/big" row has status 200 and still
        // must not count as ok.
        EXPECT_FALSE(r.ok());
    }
}

// "/big" appears twice: under the default cap its 100000 bytes arrive whole, with a cap of 1000
// the same page gives an error. "imed out" leaves out the first letter so that either
// capitalisation matches. "/redirect" expects the status and body of "/ok", so the redirect has to
// be followed.
INSTANTIATE_TEST_SUITE_P(
    Table, HttpGetCases,
    ::testing::Values(GetCase{"/ok", 200, "hello config", ""}, GetCase{"/missing", 404, "not here", ""},
                      GetCase{"/fail", 500, "broken", ""}, GetCase{"/redirect", 200, "hello config", ""},
                      GetCase{"/big", 200, std::string(100000, 'y'), ""},
                      GetCase{"/big", 200, "", "longer than 1000 bytes", 1000}, GetCase{"/slow", 0, "", "imed out"}));

TEST_F(HttpGetTest, OnlyHttpAndHttpsAreFetched) {
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/", "gopher://127.0.0.1/", "not a url"}) {
        HttpRequest r;
        r.url = url;
        const auto response = httpGet(r);
        EXPECT_FALSE(response.error.empty()) << url;
        // Status 0 means that no HTTP answer was received, as in the "/slow" row.
        EXPECT_EQ(response.status, 0) << url;
    }
}

TEST_F(HttpGetTest, RefusedConnectionIsAnError) {
    HttpRequest r;
    r.url = "http://127.0.0.1:1/";
    const auto response = httpGet(r);
    EXPECT_FALSE(response.error.empty());
    EXPECT_FALSE(response.ok());
}

TEST(HttpsGet, VerifiesTheChainAndTheHostName) {
    test::TestCerts certs;
    ASSERT_TRUE(certs.made());
    struct Case {
        std::string cert, trusted, host;
        bool answers;
    };
    // The first two rows reach one certificate by address and by name. The third presents the same
    // certificate without trusting it. The last trusts the very certificate that is presented, so
    // its expected failure cannot come from missing trust.
    for (const auto& c : std::vector<Case>{{"good", "good", "127.0.0.1", true},
                                           {"good", "good", "localhost", true},
                                           {"good", "", "127.0.0.1", false},
                                           {"other", "other", "127.0.0.1", false}}) {
        NodePeer peer("tests/net/http_server.js", certs.peerOptions(c.cert));
        ASSERT_TRUE(peer.running()) << peer.failure();
        HttpRequest r;
        r.url = "https://" + c.host + ":" + std::to_string(peer.port()) + "/ok";
        // For the row with an empty `trusted`, caFile keeps its default.
        if (!c.trusted.empty()) r.caFile = certs.pem(c.trusted);
        const auto response = httpGet(r);
        EXPECT_EQ(response.ok(), c.answers) << c.cert << " " << c.host << ": " << response.error;
        if (c.answers) {
            EXPECT_EQ(response.body, "hello config");
        }
    }
}

TEST_F(HttpGetTest, ClientDeliversCompletionsOnTheMainQueue) {
    engine::MainQueue queue;
    HttpClient client(queue.poster());
    std::optional<HttpResponse> ok, missing;
    client.get(request("/ok"), [&](const HttpResponse& r) { ok = r; });
    client.get(request("/missing"), [&](const HttpResponse& r) { missing = r; });
    // The callbacks write to locals captured by reference, so both must have run before the test
    // goes on; the order in which they finish does not matter.
    ASSERT_TRUE(test::pumpUntil(queue, [&] { return ok && missing; }));
    EXPECT_TRUE(ok->ok());
    EXPECT_EQ(ok->body, "hello config");
    EXPECT_EQ(missing->status, 404);
    EXPECT_FALSE(missing->ok());
}

TEST_F(HttpGetTest, DestroyingTheClientCancelsTransfersAndDropsCompletions) {
    engine::MainQueue queue;
    bool called = false;
    {
        HttpClient client(queue.poster(), 1);
        auto slow = request("/slow");
        slow.totalTimeout = 60s;  // the destructor, not the time-out, must end this transfer
        client.get(slow, [&](const HttpResponse&) { called = true; });
        // This callback sets the flag too, so "/ok" must not complete during the 100 ms of pumping
        // while "/slow" is still open.
        client.get(request("/ok"), [&](const HttpResponse&) { called = true; });
        test::pumpFor(queue, 100ms);
    }
    // The queue outlives the client, so a completion posted before the destructor finished would
    // run here. It must not reach the callback.
    queue.drain();
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace transport
