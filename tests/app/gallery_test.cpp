/*
 * Runs the whole client headless in gallery mode and checks what reaches the recording renderer,
 * audio and toast. Each test builds its own app, so sounds and toasts never carry over, and
 * advances it by 0.1 seconds where it needs drawn frames.
 */
#include "app/art/art_catalogue.h"
#include "engine/ui/button.h"
#include "engine/ui/scroll_list.h"
#include "tests/support/headless_app.h"

#include <gtest/gtest.h>

namespace {

support::HeadlessApp::Options galleryOptions() {
    support::HeadlessApp::Options o;
    o.gallery = true;
    return o;
}

TEST(Gallery, DrawsEveryGeneratedPicture) {
    support::HeadlessApp app(galleryOptions());
    app.advance(0.1);
    for (const auto& e : art::generatedArt()) {
        const auto* call = app.renderer().find(e.folder + e.name);
        ASSERT_NE(call, nullptr) << e.folder << e.name << " is not on the gallery";
        // Compares addresses: the very bitmap of the catalogue must be drawn, not a lookalike.
        EXPECT_EQ(call->image.bitmap, e.bitmap.get()) << e.folder << e.name;
    }
}

TEST(Gallery, AnnouncesItselfWithALongToast) {
    support::HeadlessApp app(galleryOptions());
    ASSERT_EQ(app.platform().toast->shown.size(), 1u);
    EXPECT_NE(app.platform().toast->shown[0].text.find(std::to_string(art::generatedArt().size())), std::string::npos);
    EXPECT_EQ(app.platform().toast->shown[0].durationCode, 1);
}

TEST(Gallery, ButtonClicksWithSoundZeroAndItsCommand) {
    support::HeadlessApp app(galleryOptions());
    app.advance(0.1);
    // Drops sounds from the start, so the list below holds the click alone.
    app.audio().clearPlayed();
    ASSERT_TRUE(app.tap("DemoButton"));
    EXPECT_EQ(app.audio().played(), std::vector<int>{0});
    // The first toast is the gallery's own announcement, so the command's toast is at index 1.
    ASSERT_EQ(app.platform().toast->shown.size(), 2u);
    EXPECT_EQ(app.platform().toast->shown[1].text, "Button command: demo");
}

TEST(Gallery, ListOfFortyRowsMakesCellsOnlyForWhatIsInView) {
    support::HeadlessApp app(galleryOptions());
    app.advance(0.1);
    auto list = app.find<engine::ScrollList>("DemoList");
    ASSERT_TRUE(list);
    EXPECT_LT(list->createdCellCount(), 10u);
    // A result of 0 means that the text begins with these words.
    EXPECT_EQ(app.drawnText("Label").find("Recycled row 1"), 0u);
}

TEST(Gallery, TheFlippingCardIsDrawnNarrowerThanItIs) {
    support::HeadlessApp app(galleryOptions());
    app.advance(0.1);
    const auto* flip = app.renderer().find("Flip");
    ASSERT_NE(flip, nullptr);
    auto node = app.find("Flip");
    // Partway through the turn only the width shrinks, here to under 80 percent, while the height
    // stays whole.
    EXPECT_LT(flip->image.quad.width, node->size().x * 0.8f);
    EXPECT_FLOAT_EQ(flip->image.quad.height, node->size().y);
}

}  // namespace
