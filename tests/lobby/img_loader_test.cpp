// The picture slot: built-in avatars, downloads (through a scripted fetch), decoding.
#include "lobby_fixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <sstream>

#include "net/client_link.h"

namespace {

// A picture file's bytes as SDL_image writes it (PNG or JPEG), or SDL's BMP.
std::string encoded(const std::string& format, int w, int h) {
    // The fill colour is the one the decoding test compares pixels with, so the two must change
    // together.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 30, 40, 255));
    // The process id keeps test processes that run side by side from overwriting each other's
    // file; the format doubles as the extension.
    const auto file =
        std::filesystem::temp_directory_path() / ("tonk-pic-" + std::to_string(::getpid()) + "." + format);
    if (format == "png") IMG_SavePNG(s, file.c_str());
    else if (format == "jpg") IMG_SaveJPG(s, file.c_str(), 90);
    else SDL_SaveBMP(s, file.c_str());
    SDL_FreeSurface(s);
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::filesystem::remove(file);
    return bytes.str();
}

// Sets up the lobby scene with one picture slot and a fetch that downloads nothing: it records
// each address in fetches and keeps the callback in pending, so a test decides when, in what order
// and with what bytes a download ends.
class IMGLoaderTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        // Registers U_1 to U_4 only, so reference "3" finds U_3 while "99" finds nothing.
        for (int i = 1; i <= 4; ++i)
            engine::Resources::addSprite("Avatar/", "U_" + std::to_string(i), std::make_shared<engine::Bitmap>(8, 8));
        // The callback captures this fixture, so it must not outlive it; the base TearDown resets
        // the fetch to null.
        IMGLoader::SetFetch([this](const std::string& url, std::function<void(bool, const std::string&)> done) {
            fetches.push_back(url);
            pending.push_back(std::move(done));
        });
        build();
        slot = scene->root()->addChild<IMGLoader>("Slot");
        slot->setSize(120, 120);
        scene->tick(0);
    }
    void TearDown() override {
        // Resources are shared by the whole process; without this the avatars would carry over
        // into later tests.
        engine::Resources::clear();
        LobbyTest::TearDown();
    }
    bool spinning() const { return slot->preloader->activeSelf(); }
    std::string shown() const { return slot->loadedPic() ? slot->loadedPic()->name : ""; }

    std::shared_ptr<IMGLoader> slot;
    std::vector<std::string> fetches;
    std::vector<std::function<void(bool, const std::string&)>> pending;
};

TEST_F(IMGLoaderTest, BuiltInAvatarsAndEmptyReferences) {
    // The cases run in order on one slot, so each expectation depends on the picture and spinner
    // the previous case left. The last empty reference, for instance, switches off the spinner
    // that "99" left on.
    struct Case {
        std::string ref;
        std::string shownAfter;  // name of the picture shown afterwards
        bool spinning;
    };
    // clang-format off
    const Case cases[] = {
        {"3", "U_3", false},
        {"", "U_3", false},     // keeps what it showed, spinner off
        {"1", "U_1", false},
        {"99", "U_1", true},    // no such avatar: unchanged, the spinner was switched on
        {"", "U_1", false},
    };
    // clang-format on
    for (const auto& c : cases) {
        slot->LoadIMG(c.ref);
        EXPECT_EQ(shown(), c.shownAfter) << c.ref;
        EXPECT_EQ(spinning(), c.spinning) << c.ref;
    }
    EXPECT_TRUE(slot->isLoaded);
    EXPECT_TRUE(fetches.empty());
}

TEST_F(IMGLoaderTest, WebPicturesAreDownloadedEveryTimeAndDecoded) {
    slot->LoadIMG("2");
    for (const std::string format : {"png", "jpg"}) {
        slot->LoadIMG("https://pictures.example.org/a." + format);
        EXPECT_TRUE(spinning());
        // The old picture stays until the new one is decoded: U_2 on the first pass, the PNG from
        // that pass on the second. Every download gets the same name, so the size checks below are
        // what prove the decoding.
        EXPECT_EQ(shown(), format == "png" ? "U_2" : "download");
        ASSERT_FALSE(pending.empty());
        auto done = pending.back();
        done(true, encoded(format, 24, 16));
        EXPECT_FALSE(spinning()) << format;
        ASSERT_TRUE(slot->loadedPic()) << format;
        EXPECT_EQ(shown(), "download");
        EXPECT_EQ(slot->loadedPic()->bitmap->width(), 24);
        EXPECT_EQ(slot->loadedPic()->bitmap->height(), 16);
    }
    EXPECT_EQ(fetches.size(), 2u);
}

TEST_F(IMGLoaderTest, AFailedDownloadOrUndecodablePictureLeavesTheSpinnerTurning) {
    // In order: a failed transfer, an error page delivered as a success, a valid picture in a
    // refused format, and a success with no bytes. None may replace U_4 or stop the spinner.
    const std::pair<bool, std::string> answers[] = {
        {false, ""}, {true, "<html>not found</html>"}, {true, encoded("bmp", 4, 4)}, {true, ""}};
    slot->LoadIMG("4");
    for (const auto& [ok, body] : answers) {
        slot->LoadIMG("http://pictures.example.org/broken");
        pending.back()(ok, body);
        EXPECT_TRUE(spinning());
        EXPECT_EQ(shown(), "U_4");
    }
    const float before = slot->preloader->localEulerAngles().z;
    advance(0.5);
    // At 60 frames a second, half a second is 30 frames, so 30 x 8 = 240 degrees, which clears the
    // margin of 200. The comparison relies on the angle running on below zero instead of wrapping
    // at 360.
    EXPECT_LT(slot->preloader->localEulerAngles().z, before - 200);  // 8 degrees clockwise a frame
}

TEST_F(IMGLoaderTest, AnAbandonedOrOvertakenDownloadChangesNothing) {
    slot->LoadIMG("1");
    slot->LoadIMG("https://pictures.example.org/old.png");
    auto old = pending.back();
    slot->LoadIMG("https://pictures.example.org/new.png");
    auto fresh = pending.back();
    // The overtaken answer arrives first, while the newer request is still open, and must be
    // ignored. Widths 2, 3 and 5 tell which answer was applied.
    old(true, encoded("png", 2, 2));
    EXPECT_EQ(shown(), "U_1");
    fresh(true, encoded("png", 3, 3));
    EXPECT_EQ(slot->loadedPic()->bitmap->width(), 3);

    slot->LoadIMG("https://pictures.example.org/late.png");
    // Switching the slot off abandons its download: the late answer still arrives, but the width
    // stays 3.
    slot->setActive(false);
    pending.back()(true, encoded("png", 5, 5));
    EXPECT_EQ(slot->loadedPic()->bitmap->width(), 3);
}

TEST_F(IMGLoaderTest, ReferencesThatOnlyMentionHttpAreNotFetched) {
    slot->LoadIMG("1");
    // The text "http" occurs here but not as the scheme, so looking for it anywhere in the
    // reference would wrongly fetch. The slot treats it like an unknown avatar: picture kept,
    // spinner on.
    slot->LoadIMG("file:///etc/passwd#http");
    EXPECT_TRUE(fetches.empty());
    EXPECT_EQ(shown(), "U_1");
    EXPECT_TRUE(spinning());
}

TEST(DecodePicture, RefusesWhatIsNotAPngOrJpeg) {
    std::string error;
    EXPECT_EQ(IMGLoader::DecodePicture("GIF89a....", error), nullptr);
    EXPECT_FALSE(error.empty());
    error.clear();
    // An intact BMP is refused as well, so the format decides and not merely whether SDL could
    // read the bytes.
    EXPECT_EQ(IMGLoader::DecodePicture(encoded("bmp", 3, 3), error), nullptr);
    EXPECT_FALSE(error.empty());
    auto png = encoded("png", 3, 2);
    error.clear();
    // Half the file still starts with a valid PNG signature, so this reaches the decoder; a
    // truncated picture must give null, not a partly filled bitmap.
    auto cut = IMGLoader::DecodePicture(png.substr(0, png.size() / 2), error);
    EXPECT_EQ(cut, nullptr);
    auto whole = IMGLoader::DecodePicture(png, error);
    ASSERT_NE(whole, nullptr);
    // An exact colour match is possible because PNG is lossless; a JPEG could come back slightly
    // off.
    EXPECT_EQ(whole->pixel(1, 1), engine::Color::rgba8(200, 30, 40));
}

}  // namespace

namespace {

// The real download path (libcurl on its worker threads) against a loopback port where nobody
// listens: the answer is an error, delivered on the main thread, and the spinner keeps turning.
TEST(IMGLoaderDownload, ARefusedConnectionLeavesTheSpinnerTurning) {
    net::givePictureFetch();
    engine::Scene scene;
    engine::Resources::addSprite("Avatar/", "U_1", std::make_shared<engine::Bitmap>(4, 4));
    auto slot = scene.root()->addChild<IMGLoader>("Slot");
    scene.tick(0);
    slot->LoadIMG("1");
    slot->LoadIMG("http://127.0.0.1:1/picture.png");
    // Bounded: the refusal comes back at once on loopback.
    size_t delivered = 0;
    // Waits at most 500 x 10 ms = 5 s of real time. The worker only queues its answer; drain()
    // runs it on this thread and returns how many were delivered.
    for (int i = 0; i < 500 && delivered == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        delivered = engine::MainQueue::instance().drain();
    }
    ASSERT_GT(delivered, 0u) << "the download never reported back";
    scene.tick(1.0 / 60);
    EXPECT_TRUE(slot->preloader->activeSelf());
    EXPECT_EQ(slot->loadedPic()->name, "U_1");
    engine::Resources::clear();
    // No fixture cleans up here, so the test itself removes the global fetch and, above, the
    // sprites.
    IMGLoader::SetFetch(nullptr);
}

}  // namespace
