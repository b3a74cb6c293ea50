// The node bus against a real redis-server: presence, pushes, forwarded requests, what a stranger
// publishes on a node's channel, and Redis lost and back. Each node here is in this process, with
// a queue the test drains standing in for the game loop.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <algorithm>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "server/bus/node_bus.h"
#include "tests/server/redis_process.h"
#include "tests/server/temp_dir.h"

namespace server::test {
namespace {

using bus::NodeBus;
using game::PlayerBus;
using nlohmann::json;
using namespace std::chrono_literals;

// Whether `done` holds within `limit`, asking every few milliseconds.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    // The deadline is on the steady clock, so a change of the system time neither shortens nor
    // stretches the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    // One last ask after the deadline. With a limit of 0ms the loop body may not run at all, and
    // this line then asks exactly once, which is how a test drains a queue a single time without
    // waiting.
    return done();
}

// The game loop of one node: what the bus posts waits here until the test runs it.
class TestLoop {
public:
    // The returned function keeps a pointer to this loop, so the loop must outlive the bus that
    // posts through it. It only queues under the lock; nothing runs on the thread that posts.
    NodeBus::Post poster() {
        return [this](NodeBus::Task task) {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks_.push_back(std::move(task));
        };
    }
    // Runs what was posted until `done` holds, for at most `limit`.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        // Each ask first runs what is queued and then checks `done`, both on the calling thread.
        // The bus's callbacks can therefore write to a test's local variables without a lock.
        return eventually(
            [&] {
                std::deque<NodeBus::Task> ready;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    // The queue is emptied under the lock but run outside it: a task that posts
                    // another would otherwise lock the same mutex twice. What is posted meanwhile
                    // waits for the next round.
                    ready.swap(tasks_);
                }
                for (NodeBus::Task& task : ready) task();
                return done();
            },
            limit);
    }

private:
    std::mutex mutex_;
    std::deque<NodeBus::Task> tasks_;
};

// Collects what a bus logs. The mutex lets a test count lines while the bus may still be writing
// from another thread.
class Lines {
public:
    NodeBus::Log sink() {
        return [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        };
    }
    // Counts lines, not occurrences: a line that holds `part` twice still adds one.
    size_t countWith(const std::string& part) {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t n = 0;
        for (const std::string& line : lines_) n += line.find(part) != std::string::npos;
        return n;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// One node with its own loop and log. The defaults, 15 s of presence and 2 s for a request, are
// shortened by the tests that wait for either to run out.
struct Node {
    Node(const RedisProcess& redis, double presenceSeconds = 15, double requestSeconds = 2) {
        bus::BusOptions options;
        options.address = bus::parseBusAddress(redis.url()).address;
        options.presenceSeconds = presenceSeconds;
        options.requestSeconds = requestSeconds;
        bus = std::make_unique<NodeBus>(options, loop.poster(), log.sink());
    }
    // Waits until the bus reports Redis reachable, so a test can announce and push right after. A
    // test that begins without Redis must call bus->start() itself, as this would wait its 10 s
    // and fail.
    void start() {
        bus->start();
        EXPECT_TRUE(eventually([&] { return bus->reachable(); })) << "the node never reached Redis";
    }
    TestLoop loop;
    Lines log;
    // Declared last so that it is destroyed first: its post and log functions point into `loop`
    // and `log`, which must still exist while the bus shuts down.
    std::unique_ptr<NodeBus> bus;
};

// Gives each test its own redis-server in its own folder, so keys and channels never carry over
// from one test to the next.
class NodeBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A missing redis-server is a failure rather than a skip, so these tests cannot drop out
        // unnoticed. A fatal failure here also keeps the test body from running.
        if (!RedisProcess::available()) FAIL() << "redis-server is not installed: run scripts/install-deps.sh";
        ASSERT_TRUE(redis_.start()) << "redis-server did not start";
    }
    // Asks Redis directly, past the nodes under test. A key that does not exist gives no bulk text
    // and so "", which the tests read as "no node holds this player".
    std::string presence(const std::string& playerId) const {
        const bus::RespValue v = redis_.command({"GET", "tonk:presence:" + playerId});
        return v.kind == bus::RespValue::Kind::Bulk ? v.text : "";
    }
    bool presenceBecomes(const std::string& playerId, const std::string& node) {
        return eventually([&] { return presence(playerId) == node; });
    }

    // Must stand before redis_, which is built from its path. Destruction goes the other way, so
    // the server is gone before its folder is.
    TempDir dir_;
    RedisProcess redis_{dir_.path()};
};

// Follows one player's key through its whole life: announced, found from the other node, renewed,
// moved, withdrawn. A presence of 1.5 s keeps the waits short.
TEST_F(NodeBusTest, PresenceNamesTheNodeWhileRenewedAndOnlyItsNodeWithdrawsIt) {
    Node a(redis_, 1.5);
    Node b(redis_, 1.5);
    a.start();
    b.start();
    ASSERT_NE(a.bus->nodeId(), b.bus->nodeId());

    a.bus->announce("p1");
    ASSERT_TRUE(presenceBecomes("p1", a.bus->nodeId()));
    // PTTL answers in milliseconds, with -1 for a key that never expires and -2 for a missing one,
    // so a value above 0 rules out both. 1.5 s gives the upper bound of 1500.
    const int64_t ttl = redis_.command({"PTTL", "tonk:presence:p1"}).integer;
    EXPECT_GT(ttl, 0);
    EXPECT_LE(ttl, 1500) << "a presence must end by itself when its node stops renewing it";

    std::optional<std::string> found;
    bool answered = false;
    b.bus->nodeOf("p1", [&](std::optional<std::string> node) {
        found = node;
        answered = true;
    });
    ASSERT_TRUE(b.loop.runUntil([&] { return answered; }));
    EXPECT_EQ(found, a.bus->nodeId());

    // Twice its life later it is still there: the node renews it while the player stays.
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(presence("p1"), a.bus->nodeId());

    // The player moved to b: a's late goodbye leaves b's presence alone.
    b.bus->announce("p1");
    // The move must be in Redis before a withdraws. Otherwise a would be removing its own
    // presence, and the check below would prove nothing about b's.
    ASSERT_TRUE(presenceBecomes("p1", b.bus->nodeId()));
    a.bus->withdraw("p1");
    a.bus->announce("p3");  // on a's connection, after its withdrawal: once p3 is there, that was judged
    ASSERT_TRUE(presenceBecomes("p3", a.bus->nodeId()));
    EXPECT_EQ(presence("p1"), b.bus->nodeId());
    b.bus->announce("p2");
    ASSERT_TRUE(presenceBecomes("p2", b.bus->nodeId()));

    b.bus->withdraw("p1");
    EXPECT_TRUE(presenceBecomes("p1", ""));
    // A clean stop takes its players' presence with it.
    b.bus->stop();
    // Read once, without waiting: stop() must have removed the key by the time it returns.
    EXPECT_EQ(presence("p2"), "");
}

// Covers the two ways a node learns that it lost a player: word from the node that took over, and
// its own renewal finding another node's id under the key.
TEST_F(NodeBusTest, ALoginOnAnotherNodeTakesThePlayerOverAndTheOldNodeHearsOfIt) {
    Node a(redis_, 0.6);
    Node b(redis_, 0.6);
    std::vector<std::string> taken;
    a.bus->onTaken([&](const std::string& playerId) { taken.push_back(playerId); });
    a.start();
    b.start();
    a.bus->announce("p1");
    a.bus->announce("p2");
    ASSERT_TRUE(presenceBecomes("p1", a.bus->nodeId()));
    ASSERT_TRUE(presenceBecomes("p2", a.bus->nodeId()));

    b.bus->announce("p1");
    // Compares the whole list, so a report for p2, which is still a's, or a second one for p1
    // would fail here too.
    ASSERT_TRUE(a.loop.runUntil([&] { return taken == std::vector<std::string>{"p1"}; }));
    // Word that never came (a's listener away at the time): a's next renewal finds out.
    ASSERT_EQ(redis_.command({"SET", "tonk:presence:p2", b.bus->nodeId(), "PX", "5000"}).string(), "OK");
    // The list is never cleared, so p1 must not be reported again. Node b never announced p2 and
    // does not renew it; the 5000 ms written above are what keep that key alive for the checks
    // below.
    ASSERT_TRUE(a.loop.runUntil([&] { return taken == std::vector<std::string>{"p1", "p2"}; }));
    // a renews neither any more: both stay b's past several of a's renewals.
    std::this_thread::sleep_for(1s);
    // b's own renewals keep p1 here, as its life is only 0.6 s and the sleep lasted 1 s. Had a
    // gone on renewing, its id could be back under either key.
    EXPECT_EQ(presence("p1"), b.bus->nodeId());
    EXPECT_EQ(presence("p2"), b.bus->nodeId());
}

// Lets a node renew far more players than one batch holds, and checks that finding two of them
// lost disturbs none of the others.
TEST_F(NodeBusTest, ThousandsOfPlayersAreRenewedAndTakenOverInBatches) {
    Node a(redis_, 1.5);
    std::vector<std::string> taken;
    a.bus->onTaken([&](const std::string& playerId) { taken.push_back(playerId); });
    a.start();
    constexpr int kPlayers = 3000;  // more than a batch and fewer than the command queue holds
    for (int i = 0; i < kPlayers; ++i) a.bus->announce("p" + std::to_string(i));
    // The last player announced stands for all of them: once its key is there, the earlier
    // announcements have been carried out.
    ASSERT_TRUE(presenceBecomes("p" + std::to_string(kPlayers - 1), a.bus->nodeId()));
    // Two of them move on behind a's back (its listener never hears of it).
    redis_.command({"SET", "tonk:presence:p7", "0123456789abcdef", "PX", "60000"});
    // A life of 60000 ms outlasts the test, so these two keys still count in DBSIZE although no
    // node renews them.
    redis_.command({"SET", "tonk:presence:p2999", "0123456789abcdef", "PX", "60000"});
    std::this_thread::sleep_for(3s);  // twice a presence's life: only renewal keeps them
    ASSERT_TRUE(a.loop.runUntil([&] { return taken.size() == 2; }));
    // The order of the reports is not part of the check. Sorted as text, "p2999" comes before
    // "p7", because '2' is less than '7'.
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, (std::vector<std::string>{"p2999", "p7"}));
    // The 2998 players still renewed and the two taken ones make 3000 keys. One missed renewal
    // would let a key expire and lower the count.
    EXPECT_EQ(redis_.command({"DBSIZE"}).integer, kPlayers);
    // The first player, two neighbours, the middle one, and p2998, right beside the lost p2999.
    for (const char* kept : {"p0", "p255", "p256", "p1500", "p2998"})
        EXPECT_EQ(presence(kept), a.bus->nodeId()) << kept;
    EXPECT_EQ(presence("p7"), "0123456789abcdef");
}

// An announcement made before there is a connection must be kept and sent later, while a push made
// then must be answered at once instead of being held.
TEST_F(NodeBusTest, ANodeStartedBeforeRedisJoinsWhenItComes) {
    redis_.stop();
    Node a(redis_);
    // Not Node::start(), which would wait for a Redis that is not running.
    a.bus->start();
    a.bus->announce("p1");
    std::optional<PlayerBus::Delivery> delivered;
    a.bus->push("p1", "UC", json::object(), [&](PlayerBus::Delivery d) { delivered = d; });
    ASSERT_TRUE(a.loop.runUntil([&] { return delivered.has_value(); }));
    EXPECT_EQ(*delivered, PlayerBus::Delivery::Unreachable);
    EXPECT_FALSE(a.bus->reachable());
    ASSERT_TRUE(redis_.start());
    EXPECT_TRUE(eventually([&] { return a.bus->reachable(); }));
    EXPECT_TRUE(presenceBecomes("p1", a.bus->nodeId()));
}

// Checks delivery by presence: a push from b finds the node that holds the player, and a player
// without a presence is reported as not online.
TEST_F(NodeBusTest, PushReachesTheNodeThatHoldsThePlayer) {
    Node a(redis_);
    Node b(redis_);
    std::vector<json> received;
    a.bus->onPush([&](const std::string& playerId, const std::string& en, const json& data) {
        received.push_back({{"to", playerId}, {"en", en}, {"data", data}});
    });
    a.start();
    b.start();
    a.bus->announce("p1");
    ASSERT_TRUE(presenceBecomes("p1", a.bus->nodeId()));

    std::optional<PlayerBus::Delivery> toP1;
    std::optional<PlayerBus::Delivery> toNobody;
    b.bus->push("p1", "addBuddyReq", {{"userName", "Bea"}, {"s", "7"}}, [&](PlayerBus::Delivery d) { toP1 = d; });
    b.bus->push("nobody", "addBuddyReq", json::object(), [&](PlayerBus::Delivery d) { toNobody = d; });
    ASSERT_TRUE(b.loop.runUntil([&] { return toP1 && toNobody; }));
    EXPECT_EQ(*toP1, PlayerBus::Delivery::Reached);
    EXPECT_EQ(*toNobody, PlayerBus::Delivery::NotOnline);
    // b's answer and a's handler run on different loops, so a's must be drained as well before
    // `received` holds anything.
    ASSERT_TRUE(a.loop.runUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received[0], (json{{"to", "p1"}, {"en", "addBuddyReq"}, {"data", {{"userName", "Bea"}, {"s", "7"}}}}));

    a.bus->announce("x555");  // in the third slice of the question below
    ASSERT_TRUE(presenceBecomes("x555", a.bus->nodeId()));
    std::optional<std::set<std::string>> online;
    std::vector<std::string> many = {"p1", "nobody"};
    // After the two names above, x555 lands at index 557 of 602, so finding it shows that the
    // answers to the later slices are merged into the one result.
    for (int i = 0; i < 600; ++i) many.push_back("x" + std::to_string(i));  // more than one command's slice
    b.bus->whoIsOnline(many, [&](std::set<std::string> found) { online = std::move(found); });
    ASSERT_TRUE(b.loop.runUntil([&] { return online.has_value(); }));
    EXPECT_EQ(*online, (std::set<std::string>{"p1", "x555"}));
}

// Sends one request for each possible outcome. b waits only 0.5 s for an answer, so the silent
// case ends quickly.
TEST_F(NodeBusTest, ForwardedRequestsAreAnsweredOrRefused) {
    Node a(redis_);
    Node b(redis_, 15, 0.5);
    Node c(redis_);  // takes no requests
    // For "silent" the handler drops `respond` without calling it, which leaves b's own time limit
    // to end the request.
    a.bus->onRequest([](const json& body, NodeBus::Respond respond) {
        if (body.contains("refuse")) respond({false, nullptr, body["refuse"]});
        else if (!body.contains("silent")) respond({true, {{"echo", body["echo"]}}, ""});
    });
    a.start();
    b.start();
    c.start();
    const struct {
        const char* name;
        std::string to;
        json body;
        bool ok;
        std::string refusal;
    } cases[] = {
        {"answered", a.bus->nodeId(), {{"echo", 7}}, true, ""},
        {"refused by the node", a.bus->nodeId(), {{"refuse", "That table is full."}}, false, "That table is full."},
        {"never answered", a.bus->nodeId(), {{"silent", true}}, false, NodeBus::kNoAnswer},
        {"no such node", "0123456789abcdef", {{"echo", 1}}, false, NodeBus::kNodeGone},
        {"a node without requests", c.bus->nodeId(), {{"echo", 1}}, false, NodeBus::kNoRequests},
    };
    for (const auto& k : cases) {
        std::optional<NodeBus::Answer> answer;
        b.bus->request(k.to, k.body, [&](NodeBus::Answer a) { answer = std::move(a); });
        // Both loops take turns on this thread: a must run the handler before b can get the
        // answer. c's loop is never run, so its refusal has to come without it.
        ASSERT_TRUE(eventually([&] {
            a.loop.runUntil([] { return true; }, 0ms);
            return b.loop.runUntil([&] { return answer.has_value(); }, 0ms);
        })) << k.name;
        EXPECT_EQ(answer->ok, k.ok) << k.name;
        EXPECT_EQ(answer->refusal, k.refusal) << k.name;
        if (k.ok) EXPECT_EQ(answer->body, (json{{"echo", 7}})) << k.name;
    }
}

// Publishes straight to a's channel, as any client of this Redis could. Each bad message must
// leave a log line with its reason and reach no handler.
TEST_F(NodeBusTest, MalformedMessagesOnANodesChannelAreLoggedAndDropped) {
    Node a(redis_);
    std::vector<std::string> pushedTo;
    a.bus->onPush([&](const std::string& playerId, const std::string&, const json&) { pushedTo.push_back(playerId); });
    // With a handler in place, the bad requests below are refused for their form and not because
    // the node takes no requests.
    a.bus->onRequest([](const json&, NodeBus::Respond respond) { respond({true, json::object(), ""}); });
    a.start();
    const std::string channel = "tonk:node:" + a.bus->nodeId();
    const struct {
        std::string message;
        const char* why;
    } cases[] = {
        {"not json at all", "not a JSON object"},
        {"[1, 2]", "not a JSON object"},
        {R"({"kind": 5})", "no \"kind\""},
        {R"({"kind": "shout"})", "unknown kind"},
        {R"({"kind": "push", "to": "", "en": "x", "data": 1})", "a push without"},
        {R"({"kind": "push", "to": "p1", "en": "x"})", "a push without"},
        {R"({"kind": "push", "to": ")" + std::string(200, 'p') + R"(", "en": "x", "data": 1})", "a push without"},
        {R"({"kind": "request", "id": -1, "from": "0123456789abcdef", "body": {}})", "a request without"},
        {R"({"kind": "request", "id": 1, "from": "tonk:presence:x", "body": {}})", "a request without"},
        {R"({"kind": "reply", "id": 1})", "a reply without"},
        {R"({"kind": "reply", "id": 1, "ok": false})", "a refusal without"},
        {R"({"kind": "taken", "player": 7})", "a takeover without"},
    };
    for (const auto& c : cases) {
        // Several cases share a reason, such as the first two, so the test looks for a rise in the
        // count and not merely for a line.
        const size_t before = a.log.countWith(c.why);
        // PUBLISH answers with the number of subscribers reached; 1 shows that a was listening and
        // that the message was not simply lost.
        EXPECT_EQ(redis_.command({"PUBLISH", channel, c.message}).integer, 1);
        EXPECT_TRUE(eventually([&] { return a.log.countWith(c.why) > before; }, 3s)) << c.message;
        // Under the log's rate, so each case's line is written, not counted.
        std::this_thread::sleep_for(250ms);
    }
    // Runs whatever the bad messages may have posted, so that a push accepted by mistake would
    // show in the list before it is checked.
    a.loop.runUntil([] { return true; }, 0ms);
    EXPECT_TRUE(pushedTo.empty());
    // The channel still works.
    redis_.command({"PUBLISH", channel, R"({"kind": "push", "to": "p1", "en": "UC", "data": {"Chips": 10}})"});
    EXPECT_TRUE(a.loop.runUntil([&] { return pushedTo == std::vector<std::string>{"p1"}; }));
}

TEST_F(NodeBusTest, WithoutRedisEverythingFailsAtOnceAndComesBackWithIt) {
    Node a(redis_);
    Node b(redis_);
    int pushes = 0;
    a.bus->onPush([&](const std::string&, const std::string&, const json&) { ++pushes; });
    a.start();
    b.start();
    a.bus->announce("p1");
    ASSERT_TRUE(presenceBecomes("p1", a.bus->nodeId()));

    redis_.stop();
    ASSERT_TRUE(eventually([&] { return !a.bus->reachable() && !b.bus->reachable(); }));
    // One line per link, not one per retry (the retries come 50 ms, 100 ms, 200 ms ... apart).
    EXPECT_TRUE(eventually([&] { return a.log.countWith("cannot use Redis") == 2; }));
    // The first three retries are over after 50 + 100 + 200 = 350 ms, so one second gives several
    // of them the chance to log again.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(a.log.countWith("cannot use Redis"), 2u);
    std::optional<PlayerBus::Delivery> delivered;
    std::optional<NodeBus::Answer> answer;
    b.bus->push("p1", "UC", json::object(), [&](PlayerBus::Delivery d) { delivered = d; });
    b.bus->request(a.bus->nodeId(), json::object(), [&](NodeBus::Answer x) { answer = x; });
    // Both calls must end through their callbacks even without a connection; a caller is never
    // left waiting for Redis to return.
    ASSERT_TRUE(b.loop.runUntil([&] { return delivered && answer; }));
    EXPECT_EQ(*delivered, PlayerBus::Delivery::Unreachable);
    EXPECT_EQ(answer->refusal, NodeBus::kUnreachable);
    // A player who arrives meanwhile is announced once Redis is back, like those before.
    a.bus->announce("p2");

    ASSERT_TRUE(redis_.start());
    ASSERT_TRUE(eventually([&] { return a.bus->reachable() && b.bus->reachable(); }));
    EXPECT_TRUE(presenceBecomes("p1", a.bus->nodeId())) << "Redis came back empty; the node must announce again";
    EXPECT_TRUE(presenceBecomes("p2", a.bus->nodeId()));
    // Without the reset, runUntil would see the earlier Unreachable and return before the new push
    // was answered.
    delivered.reset();
    b.bus->push("p1", "UC", json::object(), [&](PlayerBus::Delivery d) { delivered = d; });
    ASSERT_TRUE(b.loop.runUntil([&] { return delivered.has_value(); }));
    EXPECT_EQ(*delivered, PlayerBus::Delivery::Reached);
    EXPECT_TRUE(a.loop.runUntil([&] { return pushes == 1; }));
}

// Unlike a stopped server, a frozen one refuses nothing and closes nothing, so the node has to
// give up on it by time.
TEST_F(NodeBusTest, ARedisThatStopsAnsweringIsLeftAndFoundAgain) {
    Node a(redis_);
    Node b(redis_);
    a.start();
    b.start();
    a.bus->announce("p1");
    ASSERT_TRUE(presenceBecomes("p1", a.bus->nodeId()));

    redis_.freeze();
    // The connections stay open, so only the missing answers tell.
    ASSERT_TRUE(eventually([&] { return !b.bus->reachable(); })) << "a silent Redis was taken for a live one";
    std::optional<PlayerBus::Delivery> delivered;
    // Sent once b has noticed the silence, so it must be answered as it would be with no Redis at
    // all.
    b.bus->push("p1", "UC", json::object(), [&](PlayerBus::Delivery d) { delivered = d; });
    EXPECT_TRUE(b.loop.runUntil([&] { return delivered.has_value(); })) << "a push waited for a silent Redis";
    EXPECT_EQ(delivered, PlayerBus::Delivery::Unreachable);

    redis_.thaw();
    ASSERT_TRUE(eventually([&] { return a.bus->reachable() && b.bus->reachable(); }));
    delivered.reset();
    b.bus->push("p1", "UC", json::object(), [&](PlayerBus::Delivery d) { delivered = d; });
    ASSERT_TRUE(b.loop.runUntil([&] { return delivered.has_value(); }));
    EXPECT_EQ(*delivered, PlayerBus::Delivery::Reached);
}

}  // namespace
}  // namespace server::test
