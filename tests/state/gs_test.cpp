/*
 * Exercises the GS object as a whole: its starting values, stored settings, icon file, screen
 * broadcast, outgoing envelopes, cipher, sound, connection probes, rewards, analytics and card
 * curve. Each test builds GS through GsWorld, which supplies fake services, recorded requests and
 * a virtual clock. Work that GS does over time only proceeds when advance() runs frames, so a test
 * sets its inputs first, advances, and then checks.
 */
#include "state/gs.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio.h"
#include "platform/social_login_fake.h"
#include "tests/state/gs_world.h"

namespace {

using nlohmann::json;
using statetest::GsWorld;

class GsTest : public ::testing::Test, public GsWorld {};

TEST_F(GsTest, CreationDefaults) {
    buildGs();
    EXPECT_EQ(GS::Inst, gs);
    EXPECT_EQ(gs->connection._config.CTimer, 15);
    EXPECT_EQ(gs->connection._config.diamondRate, 100);
    EXPECT_EQ(gs->table.layoffValue, 51);
    EXPECT_TRUE(gs->table._jsonArray.is_array());
    EXPECT_EQ(gs->table.betList1, (std::vector<int>{10, 20, 50, 100}));
    EXPECT_EQ(gs->deployment._deviceType, "android");
    EXPECT_EQ(gs->player.session, GameSession::None);
    EXPECT_TRUE(gs->player.isSoundOn);
    EXPECT_TRUE(gs->player.isVibrateOn);
    EXPECT_EQ(gs->player.currentState, UIState::None);
    EXPECT_TRUE(services.screenSleep->keepOn);
}

TEST_F(GsTest, InstIsClearedWithTheObject) {
    buildGs();
    gsNode->destroyImmediate();
    // The test holds a shared pointer of its own, so it has to let go as well before the object
    // can disappear.
    gsNode.reset();
    EXPECT_EQ(GS::Inst, nullptr);
}

TEST_F(GsTest, SwitchesComeBackFromTheirOwnKeys) {
    buildGs();
    gs->player.isSoundOn = false;
    gs->player.isVibrateOn = true;
    // Pausing comes while GS is still alive, and the changed switches have to be in the store's
    // file before the restart below. They hold opposite values, so a shared or swapped key would
    // show.
    scene->pause();
    gsNode->destroyImmediate();
    gsNode.reset();

    // A restart: the store is read again from its file.
    engine::Preferences::instance().open(prefsDir);
    buildGs();
    EXPECT_FALSE(gs->player.isSoundOn);
    EXPECT_TRUE(gs->player.isVibrateOn);
}

TEST_F(GsTest, StoredSessionIsRead) {
    // The value is stored before GS is built, because the session is read at creation; 2 stands
    // for GameSession::FB.
    engine::Preferences::instance().setInt("session", 2);
    buildGs();
    EXPECT_EQ(gs->player.session, GameSession::FB);
}

TEST_F(GsTest, GameIconWrittenToTheCache) {
    buildGs();
    // The icon is set before the first frame, and the six frames that follow give GS time to write
    // it and fill in GameIconPath.
    gs->assets.gameIcon = {0x89, 'P', 'N', 'G'};
    advance(0.1);
    ASSERT_FALSE(gs->assets.GameIconPath.empty());
    EXPECT_EQ(std::filesystem::path(gs->assets.GameIconPath).filename(), "icon.png");
    EXPECT_EQ(std::filesystem::file_size(gs->assets.GameIconPath), 4u);
    // Written beside and renamed over: no temporary file stays.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(prefsDir / "cache"), std::filesystem::directory_iterator()),
        1);
}

TEST_F(GsTest, UnwritableCacheLeavesNoIconPathAndNoCrash) {
    buildGs();
    // A regular file where the folder should be: nothing can be created below it.
    std::filesystem::create_directories(prefsDir);
    const auto blocker = prefsDir / "not-a-folder";
    std::ofstream(blocker) << "x";
    // This has to come after buildGs(), which sets the cache folder itself, and before the frames
    // that write the icon.
    gs->wiring.cacheFolder = blocker / "cache";
    gs->assets.gameIcon = {0x89, 'P', 'N', 'G'};
    advance(0.1);
    EXPECT_TRUE(gs->assets.GameIconPath.empty());
    EXPECT_TRUE(logged("cannot write the game icon"));
}

TEST_F(GsTest, ScreenBroadcastReachesEverySubscriber) {
    buildGs();
    std::vector<std::string> a, b;
    // Only the addresses of these two variables matter: they are the keys under which the
    // subscribers are added and removed.
    int owner1 = 0, owner2 = 0;
    GS::OnOpenUI.add(&owner1, [&](const std::string& s) { a.push_back(s); });
    GS::OnOpenUI.add(&owner2, [&](const std::string& s) { b.push_back(s); });
    gs->OpenScreenUI("Dashboard");
    GS::OnOpenUI.remove(&owner1);
    gs->OpenScreenUI("Play");
    // OnOpenUI is static and outlives this test, so the subscriber must be removed before the
    // local list it refers to goes away.
    GS::OnOpenUI.remove(&owner2);
    gs->OpenScreenUI("LoginUI");  // nobody listens: nothing happens
    EXPECT_EQ(a, (std::vector<std::string>{"Dashboard"}));
    EXPECT_EQ(b, (std::vector<std::string>{"Dashboard", "Play"}));
}

TEST_F(GsTest, BroadcastSubscriberMayUnsubscribeWhileCalled) {
    Broadcast<int> b;
    int calls = 0, owner = 0;
    b.add(&owner, [&](int) {
        ++calls;
        // The list of subscribers changes while raise is still going through it. The running call
        // must finish normally, and the second raise must find nobody.
        b.remove(&owner);
    });
    b.raise(1);
    b.raise(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(b.count(), 0u);
}

TEST_F(GsTest, EmitWrapsThePayloadInTheEnvelope) {
    buildGs();
    // An empty payload still travels as an empty data object; the key is not left out.
    gs->SocketHandler_OnSocketEmit("PPC", json::object());
    gs->SocketHandler_OnSocketEmit("MP", {{"_id", "x"}});
    ASSERT_EQ(envelopes.size(), 2u);
    EXPECT_EQ(envelopes[0], (json{{"en", "PPC"}, {"data", json::object()}}));
    EXPECT_EQ(envelopes[1], (json{{"en", "MP"}, {"data", {{"_id", "x"}}}}));
}

TEST_F(GsTest, CipherRoundTripAndBlockLength) {
    buildGs();
    // The last text has characters of several bytes each, so the round trip must preserve UTF-8
    // bytes and not count characters.
    for (const std::string text : {"a", "plain ascii", "ümlaut ✓ 漢字"}) {
        auto c = gs->AESEncrypt(text);
        ASSERT_TRUE(c) << c.error();
        auto p = gs->AESDecrypt(c.value());
        ASSERT_TRUE(p) << p.error();
        EXPECT_EQ(p.value(), text);
    }
    // One letter is padded to a single 16-byte block, which takes 24 characters in Base64: 16
    // bytes make 6 groups of 4.
    EXPECT_EQ(gs->AESEncrypt("x").value().size(), 24u);
    EXPECT_FALSE(gs->AESDecrypt(""));
    EXPECT_FALSE(gs->AESEncrypt(""));
    gs->deployment.EncKeyString.clear();
    EXPECT_FALSE(gs->AESEncrypt("x"));
}

TEST_F(GsTest, SoundEffectsFollowTheSwitch) {
    engine::NullAudio audio;
    engine::Audio::setCurrent(&audio);
    buildGs();
    gs->PlaySFX(3);
    gs->player.isSoundOn = false;
    gs->PlaySFX(4);
    // The local audio object is detached before it goes out of scope, or the global pointer would
    // be left dangling.
    engine::Audio::setCurrent(nullptr);
    EXPECT_EQ(audio.played(), (std::vector<int>{3}));
}

TEST_F(GsTest, ClipboardToastsThenCopies) {
    buildGs();
    gs->setClipboard("ABC123");
    ASSERT_EQ(services.toast->shown.size(), 1u);
    EXPECT_EQ(services.toast->shown[0].text, "Copied.");
    EXPECT_EQ(services.toast->shown[0].durationCode, 1);
    EXPECT_EQ(services.clipboard->contents, "ABC123");
}

TEST_F(GsTest, InternetProbeFollowsTheAnswers) {
    buildGs();
    // Replaces the single answer set by buildGs(). Each request takes the front entry, and the
    // last one stays for later requests, so the probes see two successes, a timeout and then a
    // 500.
    answers["http://probe.test/"] = {ok("up"), ok("up")};
    answers["http://probe.test/"].push_back([] {
        transport::HttpResponse r;
        r.error = "timed out";
        return r;
    }());
    answers["http://probe.test/"].push_back(status(500));  // an answer, even a refusal, is reachable
    advance(0.1);
    EXPECT_TRUE(gs->INTERNETAvail());
    // Probes follow each other after 3 s as long as the connection is reachable.
    advance(3.0);  // second probe after 3 s
    EXPECT_TRUE(gs->connection.isReachable);
    advance(3.0);  // third probe fails
    EXPECT_FALSE(gs->connection.isReachable);
    const size_t before = requests.size();
    advance(1.1);  // unreachable: the next probe follows after 1 s
    EXPECT_EQ(requests.size(), before + 1);
    EXPECT_TRUE(gs->connection.isReachable);
}

// Before the network layer gives GS its GET, a probe finds no internet instead of calling nothing.
TEST_F(GsTest, WithoutAnHttpClientTheProbeFindsNoInternet) {
    // GS is added by hand because buildGs() would install the HTTP GET that this test needs to be
    // absent.
    gsNode = scene->root()->addChild<GS>("GS");
    gs = gsNode.get();
    gs->deployment._internetCheckUrl = "http://probe.test/";
    advance(2.5);
    EXPECT_FALSE(gs->connection.isReachable);
}

TEST_F(GsTest, OsReachabilityIsInternetAvail) {
    buildGs();
    // internetAvail follows the operating system's answer at once, without a frame, unlike
    // INTERNETAvail, which reports the result of the probes.
    services.reachability->online = false;
    EXPECT_FALSE(gs->internetAvail());
    services.reachability->online = true;
    EXPECT_TRUE(gs->internetAvail());
}

TEST_F(GsTest, RewardBonusWaitsForTheConnection) {
    buildGs();
    bool connected = false, reconnecting = false;
    gs->wiring.socketConnected = [&] { return connected; };
    gs->wiring.reconnecting = [&] { return reconnecting; };
    // The reward is held back until the socket is connected and not reconnecting. Both conditions
    // are read again as frames run, so the envelope goes out within 0.2 s after the second one
    // clears, and only once.
    gs->GetRewardBonus(250);
    advance(2.0);
    EXPECT_TRUE(envelopes.empty());
    connected = true;
    reconnecting = true;
    advance(1.0);
    EXPECT_TRUE(envelopes.empty());
    reconnecting = false;
    advance(0.2);
    ASSERT_EQ(envelopes.size(), 1u);
    EXPECT_EQ(envelopes[0], (json{{"en", "videoBonus"}, {"data", {{"reward", 250}}}}));
    EXPECT_TRUE(services.toast->shown.empty()) << "the ad network's figure is not what the server pays";
}

TEST_F(GsTest, AnalyticsEventsNeedNetworkAndALoggedInUser) {
    buildGs();
    auto social = std::make_shared<platform::FakeSocialLogin>();
    gs->wiring.socialLogin = social;
    const json fields{{"chips", 500}, {"screen", "Dashboard"}};
    // Events without a logged-in user or without a network are dropped, not queued: once both are
    // present, only the two later events are recorded.
    gs->FabricCustomeEvents("NOUSER", &fields);
    social->setLoggedIn(true);
    services.reachability->online = false;
    gs->FabricCustomeEvents("OFFLINE", &fields);
    services.reachability->online = true;
    gs->FabricCustomeEvents("FREEPLAY", &fields);
    // Without a fields argument the event is sent with an empty parameter list. Where fields are
    // given, numbers become text, as 500 becomes "500" above.
    gs->FabricCustomeEvents("EMPTY");
    ASSERT_EQ(social->events.size(), 2u);
    EXPECT_EQ(social->events[0].first, "FREEPLAY");
    EXPECT_EQ(social->events[0].second, (platform::SocialEventParams{{"chips", "500"}, {"screen", "Dashboard"}}));
    EXPECT_EQ(social->events[1].first, "EMPTY");
    EXPECT_TRUE(social->events[1].second.empty());
}

TEST_F(GsTest, BezierCurve) {
    using engine::Vec3;
    const std::vector<Vec3> pts{{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
    // The curve needs four control points and at least one sample; three points, or a count of 0,
    // give an empty list.
    EXPECT_TRUE(GS::AddCurve({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, 10).empty());
    EXPECT_TRUE(GS::AddCurve(pts, 0).empty());
    EXPECT_EQ(GS::AddCurve(pts, 2), (std::vector<Vec3>{pts[0], pts[3]}));
    // Three samples fall at t = 0, 0.5 and 1. In the middle the weights are 1/8, 3/8, 3/8 and 1/8,
    // so x = 3/8 + 9/8 + 4/8 = 2 and y = 6/8 + 6/8 = 1.5.
    auto curve = GS::AddCurve(pts, 3);
    ASSERT_EQ(curve.size(), 3u);
    EXPECT_FLOAT_EQ(curve[1].x, 2.0f);  // the symmetric control points put t=0.5 in the middle
    EXPECT_FLOAT_EQ(curve[1].y, 1.5f);
}

}  // namespace
