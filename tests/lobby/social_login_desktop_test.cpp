/*
 * Checks the desktop sign-in from the outside: a prompt supplies the profile, the result comes
 * back through a callback, and a graph query then reads the signed-in account. Several tests go
 * through signIn, whose prompt answers at once, and me, which parses the profile reply. The
 * accounts file is the state that links one DesktopSocialLogin object to the next, so the restart
 * tests build two objects on the same path. The profile check has a table of its own.
 */
#include "platform/social_login_desktop.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>

namespace {

using platform::DesktopSocialLogin;
using platform::SocialProfile;

// The process id and the test name go into the directory name, so tests running side by side do
// not share an accounts file.
class DesktopSocialLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir =
            std::filesystem::temp_directory_path() / ("tonk-social-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left. The directory is not
        // created again here, so a test starts with neither file nor folder.
        std::filesystem::remove_all(dir);
        file = dir / "social_accounts.json";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Signs in through a panel that answers with the given profile (nullopt: cancel).
    static platform::SocialLoginResult signIn(DesktopSocialLogin& s, std::optional<SocialProfile> answer) {
        // The answer is given during the login call, so out is filled before signIn returns; a
        // delayed answer would write to a local that is gone.
        s.setPrompt([answer](DesktopSocialLogin::PromptDone done) { done(answer); });
        // Starts as a cancelled result with an error, so a callback that never comes cannot pass
        // for a successful sign-in.
        platform::SocialLoginResult out{true, "not called"};
        s.logInWithReadPermissions({"public_profile", "email"}, [&](const auto& r) { out = r; });
        return out;
    }
    static nlohmann::json me(DesktopSocialLogin& s) {
        platform::SocialGraphResult got;
        s.graphGet("me?fields=id,name,email", [&](const auto& r) { got = r; });
        // With exceptions turned off, an empty or malformed answer gives a discarded value, which
        // fails is_object instead of throwing.
        return nlohmann::json::parse(got.rawResult, nullptr, false);
    }

    std::filesystem::path dir, file;
};

TEST(CheckSocialProfile, TrimsAndJudgesEntries) {
    struct Case {
        std::string name, email;
        bool ok;
        std::string trimmedName;
    };
    // The two rows of x fix the name limit: 32 characters pass and 33 do not. The e-mail may be
    // empty, but a given one is refused without text on both sides of a single @, with a space
    // inside, or with a dot at its end.
    const Case cases[] = {
        {"  Ada  ", "", true, "Ada"},
        {"Ada", " ada@example.org ", true, "Ada"},
        {"", "", false, ""},
        {"   ", "a@b.c", false, ""},
        {"Bad\tname", "", false, ""},
        {std::string(32, 'x'), "", true, std::string(32, 'x')},
        {std::string(33, 'x'), "", false, ""},
        {"\xC3\xA9l\xC3\xA8ve", "", true, "\xC3\xA9l\xC3\xA8ve"},  // counted in characters, not bytes
        {"Ada", "ada", false, ""},
        {"Ada", "ada@", false, ""},
        {"Ada", "@example.org", false, ""},
        {"Ada", "a@@example.org", false, ""},
        {"Ada", "a b@example.org", false, ""},
        {"Ada", "a@example.", false, ""},
    };
    for (const auto& c : cases) {
        SocialProfile p{c.name, c.email};
        const std::string problem = platform::checkSocialProfile(p);
        EXPECT_EQ(problem.empty(), c.ok) << "name '" << c.name << "' email '" << c.email << "': " << problem;
        if (c.ok) {
            EXPECT_EQ(p.name, c.trimmedName);
        }
    }
}

TEST_F(DesktopSocialLoginTest, SignInAnswersTheProfileQueryAndCoversTheGameMeanwhile) {
    DesktopSocialLogin s(file);
    std::vector<bool> shown;
    bool initDone = false;
    s.init([&] { initDone = true; }, [&](bool isShown) { shown.push_back(isShown); });
    EXPECT_TRUE(initDone);
    EXPECT_TRUE(s.isInitialized());
    EXPECT_FALSE(s.isLoggedIn());

    auto r = signIn(s, SocialProfile{" Ada ", "Ada@Example.org"});
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(s.isLoggedIn());
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));

    auto j = me(s);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["name"], "Ada");
    EXPECT_EQ(j["email"], "Ada@Example.org");
    EXPECT_EQ(j["id"], s.currentId());
    EXPECT_EQ(s.currentId().size(), 15u);
}

TEST_F(DesktopSocialLoginTest, TheSameAccountKeepsItsIdAcrossRunsAndLogOuts) {
    std::string first;
    {
        // The inner scope destroys the first object before the second one reads the file, as a
        // restart would.
        DesktopSocialLogin s(file);
        signIn(s, SocialProfile{"Ada", "ada@example.org"});
        first = s.currentId();
        s.logOut();
        EXPECT_FALSE(s.isLoggedIn());
        EXPECT_EQ(s.currentId(), "");
    }
    // Logging out ended the session but left the account in the file, so this object starts signed
    // out and still finds the old id.
    DesktopSocialLogin again(file);
    EXPECT_FALSE(again.isLoggedIn());
    // The e-mail names the account; a new spelling of the name keeps the id and updates the name.
    signIn(again, SocialProfile{"Ada L.", "ADA@example.org"});
    EXPECT_EQ(again.currentId(), first);
    EXPECT_EQ(me(again)["name"], "Ada L.");

    signIn(again, SocialProfile{"Bob", ""});
    EXPECT_NE(again.currentId(), first);
    // Without an e-mail the key is absent from the reply, not present and empty.
    EXPECT_EQ(me(again).contains("email"), false);
}

TEST_F(DesktopSocialLoginTest, StaysSignedInAcrossRuns) {
    std::string id;
    {
        DesktopSocialLogin s(file);
        signIn(s, SocialProfile{"Ada", ""});
        id = s.currentId();
    }
    DesktopSocialLogin again(file);
    EXPECT_TRUE(again.isLoggedIn());
    EXPECT_EQ(again.currentId(), id);
}

TEST_F(DesktopSocialLoginTest, CancelAndBadEntriesSignNobodyIn) {
    DesktopSocialLogin s(file);
    auto cancelled = signIn(s, std::nullopt);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(s.isLoggedIn());

    auto bad = signIn(s, SocialProfile{"  ", ""});
    EXPECT_FALSE(bad.cancelled);
    EXPECT_FALSE(bad.error.empty());
    EXPECT_FALSE(s.isLoggedIn());

    // Starts with x, so the empty result below can only come from the callback.
    platform::SocialGraphResult got{"x", ""};
    s.graphGet("me?fields=id,name,email", [&](const auto& r) { got = r; });
    EXPECT_EQ(got.rawResult, "");
    EXPECT_FALSE(got.error.empty());
}

TEST_F(DesktopSocialLoginTest, WithoutAPanelTheLoginFailsWithAReason) {
    DesktopSocialLogin s(file);
    platform::SocialLoginResult r;
    s.logInWithReadPermissions({"public_profile"}, [&](const auto& x) { r = x; });
    EXPECT_FALSE(r.cancelled);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(s.isLoggedIn());
}

TEST_F(DesktopSocialLoginTest, AFixedProfileSignsInWithoutThePanel) {
    DesktopSocialLogin s(file, SocialProfile{"Kiosk", "kiosk@example.org"});
    bool asked = false;
    s.setPrompt([&](DesktopSocialLogin::PromptDone done) {
        asked = true;
        done(std::nullopt);
    });
    platform::SocialLoginResult r{true, ""};
    s.logInWithReadPermissions({"public_profile"}, [&](const auto& x) { r = x; });
    EXPECT_FALSE(asked);
    EXPECT_FALSE(r.cancelled);
    EXPECT_TRUE(s.isLoggedIn());
    EXPECT_EQ(me(s)["name"], "Kiosk");
}

TEST_F(DesktopSocialLoginTest, ADamagedAccountsFileStartsEmpty) {
    // Cut-off JSON, an array where an object belongs, and a list that mixes an entry without an
    // id, a number and a complete entry. In the last text current names account a, the one without
    // an id, so nobody counts as signed in.
    const std::string damaged[] = {"{\"accounts\": [", "[1,2,3]",
                                   R"({"current":"a","accounts":[{"key":"a"},7,{"key":"b","id":"9"}]})"};
    for (const auto& text : damaged) {
        std::filesystem::create_directories(dir);
        // The temporary stream closes at the end of this statement, so the text is written before
        // the constructor reads it. It also replaces what the previous round's sign-in saved.
        std::ofstream(file) << text;
        DesktopSocialLogin s(file);
        EXPECT_FALSE(s.isLoggedIn()) << text;
        auto r = signIn(s, SocialProfile{"Ada", ""});
        EXPECT_EQ(r.error, "") << text;
        EXPECT_TRUE(s.isLoggedIn()) << text;
    }
}

TEST_F(DesktopSocialLoginTest, OnlyTheProfileQueryIsAnsweredAndSharingSaysItCannot) {
    DesktopSocialLogin s(file);
    signIn(s, SocialProfile{"Ada", ""});
    // The path mexico begins with the letters me, so a bare prefix test would wrongly answer it.
    for (const std::string path : {"me/friends", "someone?fields=id", "mexico"}) {
        platform::SocialGraphResult got{"x", ""};
        s.graphGet(path, [&](const auto& r) { got = r; });
        EXPECT_EQ(got.rawResult, "") << path;
        EXPECT_FALSE(got.error.empty()) << path;
    }
    platform::SocialShareResult shared;
    s.shareLink({"https://example.org", "t", "d"}, [&](const auto& r) { shared = r; });
    EXPECT_FALSE(shared.error.empty());
    EXPECT_EQ(shared.rawResult, "");
}

}  // namespace
