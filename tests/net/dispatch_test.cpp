/*
 * Feeds messages straight into the dispatcher and checks who hears them. A message hides the
 * overlays, and its status decides the rest: a refused one raises the alert and reaches the
 * subscribers that asked for refusals, an accepted one runs the others in the order they
 * subscribed. Subscriptions belong to an owner node and end with it, which the tests probe by
 * destroying owners between and during dispatches. The last tests follow the MMOF message into GS,
 * where it moves the maintenance window and starts the countdown or the maintenance screen.
 */
#include <gtest/gtest.h>

#include "net/dispatcher.h"

#include <algorithm>
#include <utility>

#include "net/client_link.h"
#include "state/gs.h"
#include "tests/state/gs_world.h"

namespace {

using nlohmann::json;

class DispatchTest : public ::testing::Test, public statetest::GsWorld {
protected:
    void SetUp() override {
        buildGs();
        dispatcher = net::addDispatcher(*gs);
        gs->screens.disablePreloader = [this] { ++hidden; };
        gs->screens.disablePlayPreloader = [this] { ++playHidden; };
        gs->screens.errorAlert = [this](const std::string& m) { alerts.push_back(m); };
        // A working case for the tests: it changes the profile and notes the code, so both its
        // effect and its absence can be checked.
        dispatcher->subscribe("UC", *gs, [this](const Reply& r) {
            gs->player.myProfile.userchips = LONG_ParseAndGetValue(r.data, "Chips", 0);
            ran.push_back(r.en);
        });
    }
    // Enters at the dispatcher's own handler for socket messages, so no socket takes part.
    void receive(const json& message) { dispatcher->SocketHandler_OnSocketResponse(message); }
    void receive(const char* message) { receive(json::parse(message)); }
    // A node that subscribes for a test, destroyed when the test says.
    std::shared_ptr<engine::Node> listener(const std::string& name) {
        return scene->root()->addChild<engine::Node>(name);
    }

    std::shared_ptr<Dispatcher> dispatcher;
    int hidden = 0, playHidden = 0;
    std::vector<std::string> alerts, ran;
};

struct Case {
    const char* message;
    bool runs;
    const char* alert;  // null: no alert
};

TEST_F(DispatchTest, StatusDecidesBetweenAlertAndCase) {
    // A missing status is a refusal and alerts with an empty text, while an empty status or one
    // such as ok is accepted. A code nobody subscribed to and a message without a code raise no
    // alert. An array or a bare string counts as refused.
    const Case cases[] = {
        {R"({"en":"UC","data":{"Chips":500}})", false, ""},
        {R"({"en":"UC","status":"error","message":"No chips","data":{"Chips":500}})", false, "No chips"},
        {R"({"en":"UC","status":"success","data":{"Chips":500}})", true, nullptr},
        {R"({"en":"UC","status":"ok","message":"fine","data":{"Chips":500}})", true, nullptr},
        {R"({"en":"UC","status":"","data":{"Chips":500}})", true, nullptr},
        {R"({"en":"NOPE","status":"success","data":{}})", false, nullptr},
        {R"({"status":"success"})", false, nullptr},
        {R"([1,2,3])", false, ""},
        {R"("text")", false, ""},
    };
    for (const auto& c : cases) {
        alerts.clear();
        ran.clear();
        gs->player.myProfile.userchips = 0;
        const int before = hidden;
        receive(c.message);
        EXPECT_EQ(hidden, before + 1) << c.message;  // overlays go for every message
        EXPECT_EQ(playHidden, hidden) << c.message;
        EXPECT_EQ(ran.size(), c.runs ? 1u : 0u) << c.message;
        EXPECT_EQ(gs->player.myProfile.userchips, c.runs ? 500 : 0) << c.message;
        if (c.alert) {
            ASSERT_EQ(alerts.size(), 1u) << c.message;
            EXPECT_EQ(alerts[0], c.alert) << c.message;
        } else {
            EXPECT_TRUE(alerts.empty()) << c.message;
        }
    }
}

TEST_F(DispatchTest, DisabledGsDoesNotDispatch) {
    // While GS is inactive the message is dropped, not kept for later, so just one run is counted
    // after reactivation.
    gsNode->setActive(false);
    receive(R"({"en":"UC","status":"success","data":{"Chips":9}})");
    EXPECT_TRUE(ran.empty());
    gsNode->setActive(true);
    receive(R"({"en":"UC","status":"success","data":{"Chips":9}})");
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(DispatchTest, ABrokenCaseStopsAloneAndTheNextMessageIsHandled) {
    // The call to at throws when the key is missing, and the exception has to be caught inside the
    // dispatcher for the next receive to work.
    dispatcher->subscribe("LB", *gs, [](const Reply& r) { (void)r.data.at("rows").at(0); });  // throws on bad data
    receive(R"({"en":"LB","status":"success","data":{}})");
    EXPECT_TRUE(logged("\"LB\" could not be handled"));
    receive(R"({"en":"UC","status":"success","data":{"Chips":3}})");
    EXPECT_EQ(gs->player.myProfile.userchips, 3);
}

TEST_F(DispatchTest, CaseCodesNameEveryRegisteredCaseInOrder) {
    const auto before = dispatcher->caseCodes();
    EXPECT_TRUE(std::is_sorted(before.begin(), before.end()));
    EXPECT_NE(std::find(before.begin(), before.end(), "UC"), before.end());
    EXPECT_NE(std::find(before.begin(), before.end(), "MMOF"), before.end());  // GS's own case
    // One code comes and one goes, so the count is unchanged; AAA sorts ahead of the others and
    // must be first. UC had a single subscription here, so ending it takes the code off the list.
    dispatcher->subscribe("AAA", *gs, [](const Reply&) {});
    dispatcher->unsubscribe("UC", *gs);
    const auto after = dispatcher->caseCodes();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front(), "AAA");
    EXPECT_EQ(std::find(after.begin(), after.end(), "UC"), after.end());
    EXPECT_EQ(after.size(), before.size());
}

// A subscriber's owner that writes into itself: a call after its destruction is a use after
// free, which AddressSanitizer reports.
class Owner : public engine::Node {
public:
    std::vector<std::string> heard;
};

class SubscriberTest : public DispatchTest {
protected:
    std::shared_ptr<Owner> owner(const std::string& name) { return scene->root()->addChild<Owner>(name); }
    // Subscribes `o` to `code` with a handler that logs "<name>:<code>" in `order` and in the owner.
    void hear(Owner& o, const std::string& code, Dispatcher::Replies replies = Dispatcher::Replies::Accepted) {
        // The handler holds the owner as a plain pointer, so the subscription does not keep it
        // alive. The dispatcher has to drop the handler when the owner goes.
        dispatcher->subscribe(
            code, o,
            [this, self = &o](const Reply& r) {
                self->heard.push_back(r.en);
                order.push_back(self->name() + ":" + r.en);
            },
            replies);
    }
    std::vector<std::string> order;
};

TEST_F(SubscriberTest, SubscribersOfOneCodeRunInTheOrderTheySubscribed) {
    auto a = owner("a"), b = owner("b"), c = owner("c");
    hear(*b, "GT");
    hear(*a, "GT");
    hear(*c, "LT");
    // Subscribing b a second time adds an entry at the end instead of replacing the first, hence
    // the order b, a, b.
    hear(*b, "GT");  // an owner may hold two
    receive(R"({"en":"GT","status":"success","data":{}})");
    EXPECT_EQ(order, (std::vector<std::string>{"b:GT", "a:GT", "b:GT"}));
    receive(R"({"en":"LT","status":"success","data":{}})");
    EXPECT_EQ(order.back(), "c:LT");
    EXPECT_EQ(order.size(), 4u);
}

TEST_F(SubscriberTest, EachSubscriberHearsTheRepliesItAskedFor) {
    using R = Dispatcher::Replies;
    // The three flags say which of the owners should hear the message. A status that is not a
    // string, such as 7, counts as accepted; HIT has no subscriber, so nobody hears it.
    const struct {
        const char* message;
        bool accepted, refused, all;
    } cases[] = {
        {R"({"en":"TCD","status":"success","data":{}})", true, false, true},
        {R"({"en":"TCD","status":"ok","data":{}})", true, false, true},
        {R"({"en":"TCD","status":"error","message":"Not your turn","data":{}})", false, true, true},
        {R"({"en":"TCD","data":{}})", false, true, true},  // no status reads as a refusal
        {R"({"en":"TCD","status":7,"data":{}})", true, false, true},
        {R"({"en":"HIT","status":"error","data":{}})", false, false, false},
    };
    auto accepted = owner("accepted"), refused = owner("refused"), all = owner("all");
    hear(*accepted, "TCD", R::Accepted);
    hear(*refused, "TCD", R::Refused);
    hear(*all, "TCD", R::All);
    for (const auto& c : cases) {
        for (auto* o : {accepted.get(), refused.get(), all.get()}) o->heard.clear();
        receive(c.message);
        EXPECT_EQ(accepted->heard.size(), c.accepted ? 1u : 0u) << c.message;
        EXPECT_EQ(refused->heard.size(), c.refused ? 1u : 0u) << c.message;
        EXPECT_EQ(all->heard.size(), c.all ? 1u : 0u) << c.message;
    }
}

TEST_F(SubscriberTest, ARefusalReachesItsHandlerAndStillShowsTheAlert) {
    auto play = owner("play");
    std::vector<std::string> refusals;
    dispatcher->subscribe(
        "TCD", *play, [&](const Reply& r) { refusals.push_back(r.message + "|" + r.status); },
        Dispatcher::Replies::Refused);
    hear(*play, "TCD");  // the accepted discard's case, which a refusal must not reach
    receive(R"({"en":"TCD","status":"error","message":"Not your turn","data":{"c":"1-l-2"}})");
    EXPECT_EQ(refusals, std::vector<std::string>{"Not your turn|error"});
    EXPECT_TRUE(play->heard.empty());
    EXPECT_EQ(alerts, std::vector<std::string>{"Not your turn"});
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(playHidden, 1);
}

TEST_F(SubscriberTest, ADestroyedOwnersHandlerNeverRuns) {
    auto gone = owner("gone"), later = owner("later"), stays = owner("stays");
    hear(*gone, "UTS");
    hear(*later, "UTS");
    hear(*stays, "UTS");
    hear(*gone, "PPC");  // its only subscriber
    gone->destroyImmediate();
    gone.reset();  // freed: a call now would touch released memory
    // Unlike destroyImmediate, destroy waits for the end of the frame, so this owner still hears
    // the next message.
    later->destroy();
    receive(R"({"en":"UTS","status":"success","data":{}})");
    EXPECT_EQ(order, (std::vector<std::string>{"later:UTS", "stays:UTS"}));  // alive until the frame ends
    advance(1.0 / 60);
    later.reset();
    receive(R"({"en":"UTS","status":"success","data":{}})");
    receive(R"({"en":"PPC","status":"success","data":{}})");
    EXPECT_EQ(order, (std::vector<std::string>{"later:UTS", "stays:UTS", "stays:UTS"}));
    const auto codes = dispatcher->caseCodes();
    // PPC lost its single subscriber and disappears from the codes; UTS stays because one owner is
    // left.
    EXPECT_EQ(std::find(codes.begin(), codes.end(), "PPC"), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), "UTS"), codes.end());
}

// While a message is being dispatched its subscribers may subscribe, unsubscribe and destroy
// owners: an ended subscription is skipped at once, a new one hears the next message.
TEST_F(SubscriberTest, SubscribingAndUnsubscribingDuringADispatch) {
    auto first = owner("first"), skipped = owner("skipped"), destroyed = owner("destroyed"), added = owner("added"),
         self = owner("self"), last = owner("last");
    bool changed = false;
    dispatcher->subscribe("SDC", *first, [&](const Reply&) {
        order.push_back("first");
        // The changes below happen once: exchange returns the old value, false on the first
        // message and true afterwards, so the second message just logs and returns.
        if (std::exchange(changed, true)) return;
        dispatcher->unsubscribe("SDC", *skipped);
        destroyed->destroyImmediate();
        destroyed.reset();
        hear(*added, "SDC");
    });
    // These are subscribed after first, so their handlers are still to come when first ends their
    // subscriptions.
    hear(*skipped, "SDC");
    hear(*destroyed, "SDC");
    dispatcher->subscribe("SDC", *self, [&](const Reply&) {
        order.push_back("self");
        // The lambda still uses its captures after this call, so the handler itself must outlive
        // its owner until it returns.
        self->destroyImmediate();  // its own owner, while its handler runs
        self.reset();
    });
    hear(*last, "SDC");
    receive(R"({"en":"SDC","status":"success","data":{}})");
    // The owner called added subscribed during this message and is missing here; it appears, at
    // the end, on the second message.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "self", "last:SDC"}));
    order.clear();
    receive(R"({"en":"SDC","status":"success","data":{}})");
    EXPECT_EQ(order, (std::vector<std::string>{"first", "last:SDC", "added:SDC"}));
    EXPECT_TRUE(skipped->heard.empty());
}

TEST_F(SubscriberTest, AMessageDispatchedFromAHandlerRunsInside) {
    auto o = owner("o");
    dispatcher->subscribe("STAJ", *o, [&](const Reply&) {
        order.push_back("STAJ");
        // The inner dispatch runs to its end before this line returns, so GT lands between the two
        // entries; it is not queued.
        receive(R"({"en":"GT","status":"success","data":{}})");  // a server answering at once
        order.push_back("STAJ done");
    });
    hear(*o, "GT");
    receive(R"({"en":"STAJ","status":"success","data":{}})");
    EXPECT_EQ(order, (std::vector<std::string>{"STAJ", "o:GT", "STAJ done"}));
}

TEST_F(SubscriberTest, AThrowingSubscriberStopsAlone) {
    auto broken = owner("broken"), after = owner("after");
    dispatcher->subscribe("LB", *broken, [](const Reply& r) { (void)r.data.at("rows"); });
    hear(*after, "LB");
    // The first subscriber throws, yet the second one of the same code still runs in the same
    // dispatch.
    receive(R"({"en":"LB","status":"success","data":{}})");
    EXPECT_TRUE(logged("\"LB\" could not be handled"));
    EXPECT_EQ(after->heard, std::vector<std::string>{"LB"});
}

TEST_F(SubscriberTest, UnsubscribingEndsOnlyThatOwnersSubscriptionsToThatCode) {
    auto a = owner("a"), b = owner("b");
    hear(*a, "COR");
    hear(*a, "COR");
    hear(*a, "CPT");
    hear(*b, "COR");
    // Both COR subscriptions of a end with one call, while its CPT and b's COR stay. The call for
    // a code without subscribers changes nothing.
    dispatcher->unsubscribe("COR", *a);
    dispatcher->unsubscribe("NOPE", *a);
    receive(R"({"en":"COR","status":"success","data":{}})");
    receive(R"({"en":"CPT","status":"success","data":{}})");
    EXPECT_EQ(order, (std::vector<std::string>{"b:COR", "a:CPT"}));
}

TEST_F(DispatchTest, MaintenanceChangeMovesTheWindow) {
    // The message carries no flag, so the value set here has to be left as it was.
    gs->connection._config.MMSFLAG = false;
    receive({{"en", "MMOF"},
             {"status", "success"},
             {"data", {{"MMSD", "2040-01-01T00:00:00Z"}, {"MMED", "2040-01-01T02:00:00Z"}, {"MMMSG", "Soon"}}}});
    EXPECT_EQ(gs->connection._config.MMMSG, "Soon");
    EXPECT_EQ(gs->connection._config.MMED - gs->connection._config.MMSD, std::chrono::hours{2});
    EXPECT_FALSE(gs->connection._config.MMSFLAG);
}

TEST(MaintenanceLabel, Table) {
    struct C {
        double s;
        const char* text;
    };
    // 90061 seconds are one day of 86400 plus 3661, which reads 01:01:01. Parts of a second are
    // cut, so 59.9 reads 59, and below one day the day part is left out.
    const C cases[] = {
        {90061, "Maintenance starts in 1 day 01:01:01"},
        {93784, "Maintenance starts in 1 day 02:03:04"},
        {3 * 86400 + 5, "Maintenance starts in 3 days 00:00:05"},
        {59.9, "Maintenance starts in 00:00:59"},
        {3600, "Maintenance starts in 01:00:00"},
        {0, "Maintenance starts in 00:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(GS::maintenanceLabel(c.s), c.text) << c.s;
}

TEST_F(DispatchTest, CountdownThenMaintenanceScreen) {
    std::vector<std::string> dash, play;
    gs->screens.dashboardMaintenanceText = [&](const std::string& t) { dash.push_back(t); };
    gs->screens.playMaintenanceText = [&](const std::string& t) { play.push_back(t); };
    auto parent = scene->root()->addChild<engine::Node>("UIParent");
    gs->templates.UIParent_ = parent;
    // The screen is made from a template under the parent, so the test supplies both and finds the
    // result by name.
    gs->templates.maintenancePrefeb = [](engine::Node& p) { return p.addChild<engine::Node>("MaintenanceUI"); };
    gs->connection._config.MMSFLAG = true;
    receive({{"en", "MMOF"}, {"status", "success"}, {"data", {{"MMSD", "2000-01-01T00:00:00Z"}}}});  // already past
    // A start in the past skips the ticking: both labels get one empty text and the screen appears
    // at once.
    EXPECT_EQ(dash, std::vector<std::string>{""});
    EXPECT_EQ(play, std::vector<std::string>{""});
    EXPECT_NE(parent->findChild("MaintenanceUI"), nullptr);
}

// Dates centuries away (an unreadable date reads as the year 1) are beyond the system clock's
// nanoseconds; the countdown still starts, or ends at once, without overflowing.
TEST_F(DispatchTest, CountdownFromFarDates) {
    const struct {
        const char* MMSD;
        bool screenAtOnce;
    } cases[] = {{"soon", true},
                 {"0001-01-01", true},
                 {"1700-03-01T00:00:00Z", true},
                 {"9999-12-31T23:59:59Z", false},
                 {"2300-01-01", false}};
    for (const auto& c : cases) {
        std::vector<std::string> dash;
        gs->screens.dashboardMaintenanceText = [&](const std::string& t) { dash.push_back(t); };
        // A fresh parent per round, so a screen left by an earlier date cannot satisfy this one's
        // check.
        auto parent = scene->root()->addChild<engine::Node>("UIParent");
        gs->templates.UIParent_ = parent;
        gs->templates.maintenancePrefeb = [](engine::Node& p) { return p.addChild<engine::Node>("MaintenanceUI"); };
        gs->connection._config.MMSFLAG = true;
        receive({{"en", "MMOF"}, {"status", "success"}, {"data", {{"MMSD", c.MMSD}}}});
        EXPECT_EQ(parent->findChild("MaintenanceUI") != nullptr, c.screenAtOnce) << c.MMSD;
        // No time is advanced in the round, so exactly one text is expected, whether the screen
        // came at once or the countdown began.
        ASSERT_EQ(dash.size(), 1u) << c.MMSD;
        if (!c.screenAtOnce) {
            EXPECT_NE(dash[0], "") << c.MMSD;
        }
        // The label callback refers to this round's dash, so a countdown still running must be
        // stopped before dash goes out of scope.
        gs->stopAllRoutines();
        parent->destroyImmediate();
    }
}

TEST_F(DispatchTest, CountdownTicksEverySecond) {
    std::vector<std::string> dash;
    gs->screens.dashboardMaintenanceText = [&](const std::string& t) { dash.push_back(t); };
    // The half second is slack: real time passing before the first text must not move it from two
    // seconds down to one.
    const auto start = std::chrono::system_clock::now() + std::chrono::milliseconds(2500);
    gs->connection._config.MMSD = std::chrono::time_point_cast<std::chrono::milliseconds>(start);
    gs->StartMaintananceTimer();
    ASSERT_EQ(dash.size(), 1u);
    EXPECT_EQ(dash[0].substr(dash[0].size() - 8), "00:00:02");
    // Texts come at 0, 1, 2 and 3 seconds; the extra tenth makes sure the fourth one falls inside.
    advance(3.1);
    ASSERT_EQ(dash.size(), 4u);  // 2.5, 1.5, 0.5 then cleared
    // With about half a second left the clock already reads zero, but the countdown is not over,
    // so the text is cleared one tick later.
    EXPECT_EQ(dash[2].substr(dash[2].size() - 8), "00:00:00");
    EXPECT_EQ(dash[3], "");
}

}  // namespace
