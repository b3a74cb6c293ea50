/*
 * Tests which addresses may be opened and how an accepted one reaches the opener program. The
 * fixture writes a small shell script that stands in for the desktop's opener and leaves its
 * arguments in a file. The tests pass an address to open(), then compare that file with what was
 * sent. The fake browser is held to the same accept-or-refuse answers, without starting a process.
 */
#include "platform/browser.h"
#include "platform/fakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

TEST(IsWebAddress, AcceptsOnlyHttpAndHttpsWithAHost) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://example.org/store", true},
        {"http://127.0.0.1:47600/", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"https://example.org/?a=1;b=$(x)", true},  // legal characters; no shell ever sees them
        {"", false},
        {"https://", false},
        {"http:///path", false},
        {"ftp://example.org/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"example.org", false},
        {"https://exa mple.org", false},
        {"https://example.org/\nrm", false},
        {"https://example.org/\x7f", false},
        {" https://example.org", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::isWebAddress(c.url), c.ok) << c.url;
}

class DesktopBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        dir_ = fs::temp_directory_path() / ("tonk_browser_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // The script writes to out.tmp and renames it to out when done. waitForOutput() looks only
        // for out, so it can't read a half-written file.
        opener_ = dir_ / "opener.sh";
        // Records how many arguments arrived and the first one, exactly as received.
        std::ofstream(opener_) << "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > \"" << (dir_ / "out.tmp").string()
                               << "\"\nmv \"" << (dir_ / "out.tmp").string() << "\" \"" << (dir_ / "out").string()
                               << "\"\n";
        // The script is started as a program, so it needs the execute bit.
        fs::permissions(opener_, fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The opener runs on its own; wait a bounded while for its output.
    std::string waitForOutput() {
        // At most 500 waits of 10 ms, about 5 seconds. If the file never comes, the result is an
        // empty string and the comparison fails instead of hanging.
        for (int i = 0; i < 500 && !fs::exists(dir_ / "out"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(dir_ / "out");
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return all;
    }

    fs::path dir_;
    fs::path opener_;
};

TEST_F(DesktopBrowserTest, PassesTheAddressAsOneArgumentWithoutAShell) {
    platform::DesktopBrowser browser(opener_.string());
    // In a shell, the semicolon would end the command and ${IFS} would become a space, so touch
    // would create a file named pwned in the working directory.
    const std::string url = "https://example.org/?q=a;touch${IFS}pwned&x=`id`";
    ASSERT_TRUE(browser.open(url));
    EXPECT_EQ(waitForOutput(), "1\n" + url);
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(DesktopBrowserTest, RefusedAddressStartsNothing) {
    platform::DesktopBrowser browser(opener_.string());
    EXPECT_FALSE(browser.open("file:///etc/passwd"));
    EXPECT_FALSE(fs::exists(dir_ / "out"));
}

TEST_F(DesktopBrowserTest, MissingOpenerIsReportedAsFailure) {
    // The address is acceptable here, so false can only come from the failed start, which open()
    // has to notice before it returns.
    platform::DesktopBrowser browser((dir_ / "no-such-opener").string());
    EXPECT_FALSE(browser.open("https://example.org/"));
}

TEST(FakeBrowser, RecordsOpenedAndRefusedAddresses) {
    platform::FakeBrowser browser;
    EXPECT_TRUE(browser.open("https://example.org/a"));
    EXPECT_FALSE(browser.open("mailto:someone@example.org"));
    EXPECT_EQ(browser.opened, std::vector<std::string>{"https://example.org/a"});
    EXPECT_EQ(browser.refused, std::vector<std::string>{"mailto:someone@example.org"});
}

}  // namespace
