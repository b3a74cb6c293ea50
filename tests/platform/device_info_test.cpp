/*
 * Tests that a device id is created on first use, stored in a file named device_id and read back
 * by later objects. Each test gets a folder path of its own, and a new DesktopDeviceInfo on that
 * path plays the part of a new run of the program.
 */
#include "platform/device_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class DeviceInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tonk_device_" + std::to_string(::getpid()));
        // The folder is removed and not created again, so the first deviceId() call has to make
        // it.
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string stored() {
        std::ifstream in(dir_ / "device_id");
        std::string line;
        std::getline(in, line);
        return line;
    }

    fs::path dir_;
};

TEST_F(DeviceInfoTest, IdIsMadeOnceAndStaysTheSameAcrossRuns) {
    std::string first = platform::DesktopDeviceInfo(dir_).deviceId();
    EXPECT_TRUE(platform::DesktopDeviceInfo::isValidId(first)) << first;
    EXPECT_EQ(stored(), first);
    platform::DesktopDeviceInfo again(dir_);
    EXPECT_EQ(again.deviceId(), first);
    EXPECT_EQ(again.deviceId(), first);
}

TEST_F(DeviceInfoTest, TwoFoldersGetDifferentIds) {
    std::string a = platform::DesktopDeviceInfo(dir_ / "a").deviceId();
    std::string b = platform::DesktopDeviceInfo(dir_ / "b").deviceId();
    EXPECT_NE(a, b);
}

TEST_F(DeviceInfoTest, DamagedFileIsReplacedByAFreshId) {
    // Empty, too short, 32 digits in upper case, and only 16 in lower case. Whatever id comes back
    // must be valid and must also be what the file holds afterwards.
    for (const char* junk : {"", "xyz", "0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef"}) {
        fs::create_directories(dir_);
        std::ofstream(dir_ / "device_id", std::ios::trunc) << junk;
        std::string id = platform::DesktopDeviceInfo(dir_).deviceId();
        EXPECT_TRUE(platform::DesktopDeviceInfo::isValidId(id)) << junk;
        EXPECT_EQ(stored(), id) << junk;
    }
}

TEST_F(DeviceInfoTest, UnwritableFolderStillGivesAStableIdForTheRun) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / "file") << "x";
    // No folder can be created below a plain file, whatever the user's rights. The second call can
    // therefore match only if the object remembers its id.
    platform::DesktopDeviceInfo info(dir_ / "file" / "sub");  // a path below a plain file
    std::string id = info.deviceId();
    EXPECT_TRUE(platform::DesktopDeviceInfo::isValidId(id));
    EXPECT_EQ(info.deviceId(), id);
}

TEST(BuildVersion, IsTheProjectVersion) {
    EXPECT_EQ(platform::buildVersion(), TONK_VERSION);
    EXPECT_EQ(platform::DesktopDeviceInfo("/nonexistent").appVersion(), TONK_VERSION);
}

}  // namespace
