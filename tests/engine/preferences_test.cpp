/*
 * Checks that preferences survive a save and reopen, and that bad files, bad folders and values of
 * the wrong kind lead to defaults instead of wrong data. Each test works on the one shared
 * Preferences instance with a temporary folder of its own: open reads prefs.json, the setters
 * change only memory, and save writes the file. Some tests write that file by hand first, to see
 * how open deals with its contents.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <unistd.h>
#include <cstdlib>

#include "engine/preferences.h"
#include "engine_test.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// The folder name holds the process id and the test name, so tests running side by side do not
// share files. The instance outlives each test, so it is reset before and after, or values would
// leak from one test into the next.
class PreferencesTest : public EngineTest {
protected:
    PreferencesTest() {
        dir = fs::temp_directory_path() / ("tonk-prefs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        prefs.reset();
    }
    ~PreferencesTest() override {
        prefs.reset();
        fs::remove_all(dir);
    }
    void writeFile(const std::string& text) {
        fs::create_directories(dir);
        // Binary mode writes the bytes as given, which matters for the damaged texts with line
        // ends and control characters in them.
        std::ofstream(dir / "prefs.json", std::ios::binary) << text;
    }
    std::string readFile() {
        std::ifstream in(dir / "prefs.json");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    Preferences& prefs = Preferences::instance();
    fs::path dir;
};

TEST_F(PreferencesTest, IntAndStringKeysWithDefaults) {
    // The folder does not exist yet. A missing file is a normal first run, so open succeeds with
    // no keys.
    ASSERT_TRUE(prefs.open(dir));
    EXPECT_EQ(prefs.getInt("sound", 1), 1);
    EXPECT_EQ(prefs.getString("_un", "guest"), "guest");
    prefs.setInt("sound", 0);
    prefs.setString("_un", "Ann");
    EXPECT_EQ(prefs.getInt("sound", 1), 0);
    EXPECT_EQ(prefs.getString("_un"), "Ann");
    EXPECT_EQ(prefs.getInt("_un", 7), 7);  // a string key read as int gives the default
    EXPECT_EQ(prefs.getString("sound", "x"), "x");
    EXPECT_TRUE(prefs.hasKey("sound"));
    prefs.deleteKey("sound");
    prefs.deleteKey("never-set");
    EXPECT_FALSE(prefs.hasKey("sound"));
    EXPECT_EQ(prefs.getInt("sound", 1), 1);
}

TEST_F(PreferencesTest, NothingIsWrittenUntilSave) {
    ASSERT_TRUE(prefs.open(dir));
    prefs.setInt("rate", 3);
    EXPECT_FALSE(fs::exists(dir / "prefs.json"));
    prefs.open(dir);  // unsaved changes are dropped
    EXPECT_FALSE(prefs.hasKey("rate"));

    prefs.setInt("rate", 3);
    prefs.setString("session", "fb \"quoted\" ünïcode");
    ASSERT_TRUE(prefs.save());
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));  // the temporary was renamed into place
    // The reset empties the memory, so the values checked below can only come from the file.
    prefs.reset();
    ASSERT_TRUE(prefs.open(dir));
    EXPECT_EQ(prefs.getInt("rate"), 3);
    EXPECT_EQ(prefs.getString("session"), "fb \"quoted\" ünïcode");
    prefs.deleteAll();
    ASSERT_TRUE(prefs.save());
    // deleteAll too reaches the file only through save; reopening shows that the emptied state was
    // written.
    prefs.open(dir);
    EXPECT_FALSE(prefs.hasKey("rate"));
}

TEST_F(PreferencesTest, SaveBeforeOpenOrIntoABadFolderFailsLoudly) {
    // A value can be set before any folder is known, but save then has nowhere to write and must
    // say so.
    prefs.setInt("a", 1);
    EXPECT_FALSE(prefs.save());
    ASSERT_FALSE(warnings.empty());

    ASSERT_TRUE(prefs.open(dir));
    prefs.setInt("a", 1);
    ASSERT_TRUE(prefs.save());
    std::string before = readFile();
    fs::remove_all(dir);
    // A plain file in the folder's place makes the save fail for every user, while removed write
    // permissions would not stop root.
    std::ofstream(dir.string()) << "a file where the folder should be";
    prefs.setInt("a", 2);
    warnings.clear();
    EXPECT_FALSE(prefs.save());
    EXPECT_FALSE(warnings.empty());
    EXPECT_EQ(prefs.getInt("a"), 2);  // the value in memory is kept
    fs::remove(dir);
}

TEST_F(PreferencesTest, DamagedFilesGiveTheDefaultsAndAWarning) {
    const char* damaged[] = {
        "",                              // truncated to nothing
        "{\"sound\": 1, \"_un\": \"An",  // cut in the middle of a write
        "\x89PNG\r\n\x1a\n garbage",
        "[1, 2, 3]",  // JSON, but not an object
        "null",
    };
    for (const char* text : damaged) {
        writeFile(text);
        warnings.clear();
        // open reports the damage but still remembers the folder, which is why the save below can
        // write a good file over the bad one.
        EXPECT_FALSE(prefs.open(dir)) << text;
        EXPECT_FALSE(warnings.empty()) << text;
        EXPECT_EQ(prefs.getInt("sound", 5), 5) << text;
        EXPECT_EQ(prefs.getString("_un", "guest"), "guest");
        prefs.setInt("sound", 1);  // still usable, and saving repairs the file
        EXPECT_TRUE(prefs.save());
        EXPECT_TRUE(prefs.open(dir));
        EXPECT_EQ(prefs.getInt("sound"), 1);
    }
}

// Entries of unsupported kinds are skipped one by one, without failing the whole file, and then
// count as absent. Cut to 32 bits, 18446744073709551615 would become -1 and 2147483648 the lowest
// int, so the range must be checked before narrowing. 1.5 is not rounded either.
TEST_F(PreferencesTest, ValuesOfForeignKindsAreIgnored) {
    // Numbers past int either way are not ints, also where they would wrap into the int range.
    writeFile(R"({"sound": 1, "big": 99999999999, "f": 1.5, "list": [1], "name": "x",
                  "huge": 18446744073709551615, "max": 2147483647, "past": 2147483648})");
    EXPECT_TRUE(prefs.open(dir));
    EXPECT_EQ(prefs.getInt("sound"), 1);
    EXPECT_EQ(prefs.getString("name"), "x");
    EXPECT_EQ(prefs.getInt("max"), 2147483647);
    EXPECT_FALSE(prefs.hasKey("big"));
    EXPECT_FALSE(prefs.hasKey("huge"));
    EXPECT_FALSE(prefs.hasKey("past"));
    EXPECT_FALSE(prefs.hasKey("f"));
    EXPECT_FALSE(prefs.hasKey("list"));
}

TEST(PreferencesFolder, DefaultFolderFollowsXdgThenHome) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string savedXdg = oldXdg ? oldXdg : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(Preferences::defaultFolder(), fs::path("/tmp/xdg/tonk-table"));
    ::unsetenv("XDG_CONFIG_HOME");
    // Without a usable HOME there is no expected path to compare with, so this half is skipped.
    if (const char* home = std::getenv("HOME"); home && *home) {
        EXPECT_EQ(Preferences::defaultFolder(), fs::path(home) / ".config" / "tonk-table");
    }
    // Restored only if it was set before; otherwise the unset above already matches the old state.
    if (oldXdg) ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
}

}  // namespace
}  // namespace engine::test
