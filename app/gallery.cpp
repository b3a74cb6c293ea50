/*
 * Lays out one sheet with the generated pictures above and a sample of each widget below. onAwake
 * sizes the node, adds the backdrop and then calls buildSprites and buildWidgets, which add
 * everything as children. Positions are planned in canvas pixels from the top left, and place()
 * turns them into local positions. The pictures flow into rows by their sizes, while the widgets
 * stand at fixed coordinates.
 */
#include "app/gallery.h"

#include "app/art/art_catalogue.h"
#include "engine/camera.h"
#include "engine/resources.h"
#include "engine/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "platform/services.h"

#include <algorithm>
#include <string>

namespace app {

namespace {

using engine::Color;

constexpr float kW = engine::Camera::kCanvasWidth, kH = engine::Camera::kCanvasHeight;

// Places a node by its top-left corner in canvas pixels (y down), the way the sheet is planned.
void place(engine::Node& node, float left, float top, float width, float height) {
    node.setSize(width, height);
    // Local positions run from the parent's centre with y up, so the node's own centre is worked
    // out first and then shifted by half the canvas. A node of full canvas size at 0, 0 lands on
    // (0, 0). This holds only for children of a node that is itself canvas-sized and centred, such
    // as the gallery; nodes nested deeper here use fillParent or set their position directly.
    node.setLocalPosition(left + width / 2 - kW / 2, kH / 2 - (top + height / 2));
}

std::shared_ptr<engine::Text> label(engine::Node& parent, const std::string& name, const std::string& text, float left,
                                    float top, float width, float size = 16) {
    auto t = parent.addChild<engine::Text>(name);
    t->setText(text);
    t->setFontSize(size);
    t->setAlignment(engine::TextAlign::MiddleLeft);
    t->setWrap(false);
    // The box is 1.4 times the font size high, 22.4 for the default 16, and the text is centred in
    // it vertically.
    place(*t, left, top, width, size * 1.4f);
    return t;
}

// Fits a sprite into a cell of the given height, keeping its proportions.
std::shared_ptr<engine::Image> thumbnail(engine::Node& parent, const art::ArtEntry& entry, float left, float top,
                                         float height) {
    auto image = parent.addChild<engine::Image>(entry.folder + entry.name);
    image->setSprite(engine::Resources::sprite(entry.folder, entry.name));
    // The entry's bitmap gives only the proportions, and its height must not be 0; the picture
    // shown is looked up by folder and name. A 240 x 72 button at height 40 becomes 133.3 wide.
    float width = height * float(entry.bitmap->width()) / float(entry.bitmap->height());
    place(*image, left, top, width, height);
    image->setRaycastTarget(false);
    return image;
}

}  // namespace

void Gallery::onAwake() {
    setSize(kW, kH);
    auto backdrop = addChild<engine::Image>("Backdrop");
    backdrop->setColor(Color::rgba8(14, 60, 40));
    backdrop->fillParent();
    backdrop->setRaycastTarget(false);
    buildSprites();
    buildWidgets();
    // Comes after buildSprites, which sets spriteCount_. The toast service must already be in
    // place when the gallery wakes, as it is used here without a check.
    platform::Services::current().toast->show(
        "Gallery: " + std::to_string(spriteCount_) + " generated pictures and every widget", 1);
}

void Gallery::buildSprites() {
    const auto& all = art::generatedArt();
    spriteCount_ = all.size();
    // Three rows of 18: the 52 faces, then the back and the joker.
    const float cardH = 84, cardW = cardH * 150 / 210, gap = 4, left = 28;
    label(*this, "CardsTitle", "Cards/ and Extra/", left, 2, 400);
    int index = 0;
    float x = left, y = 24, rowH = 0;
    // Hands out the left edge for the next item and moves x on. An item that would pass maxRight
    // starts a new row, placed below the tallest item of the row before. It may change y as well
    // as x.
    auto next = [&](float w, float h, float maxRight) {
        if (x + w > maxRight) {
            x = left;
            y += rowH + gap;
            rowH = 0;
        }
        float at = x;
        x += w + gap;
        rowH = std::max(rowH, h);
        return at;
    };
    for (const auto& entry : all) {
        if (entry.folder != "Cards/" && entry.folder != "Extra/") continue;
        // Called in its own statement because it may move y. Inside the thumbnail call, y could be
        // read before the wrap. The right limit is 28 + 18 * 64 = 1180: the 18th card ends at 1176
        // and fits, the 19th wraps.
        float at = next(cardW, cardH, left + 18 * (cardW + gap));
        thumbnail(*this, entry, at, y, cardH);
        ++index;
    }
    // The last card row was never closed by a wrap, so its height is added here. x and rowH then
    // start afresh, or the first wrap among the other pictures would skip a card's height again.
    y += rowH + 8;
    x = left;
    rowH = 0;
    label(*this, "OtherTitle", "Avatar/  Economy/  Cars/  Drinks/  Foods/  UI/", left, y, 700);
    y += 22;
    for (const auto& entry : all) {
        if (entry.folder == "Cards/" || entry.folder == "Extra/") continue;
        float h = entry.folder == "UI/" ? 40 : 50;
        // Overrides the height chosen by folder, so it has to follow that line.
        if (entry.name == "table") h = 70;
        float w = h * float(entry.bitmap->width()) / float(entry.bitmap->height());
        float at = next(w, h, kW - 24);
        thumbnail(*this, entry, at, y, h);
    }
}

void Gallery::buildWidgets() {
    // Fixed, not taken from where the pictures end: the rows above have to finish before the title
    // at 494.
    const float top = 516, left = 28;
    label(*this, "WidgetsTitle", "Widgets", left, top - 22, 200);

    auto button = addChild<engine::Button>("DemoButton");
    button->setSprite(engine::Resources::sprite("UI/", "button_green"));
    button->setCommand("demo");
    place(*button, left, top, 170, 52);
    auto caption = button->addChild<engine::Text>("Caption");
    caption->setText("Press me");
    caption->setFontSize(22);
    caption->setBold(true);
    caption->fillParent();
    // Receives the string given to setCommand, so a press shows "Button command: demo".
    button->onClick = [](const std::string& command) {
        platform::Services::current().toast->show("Button command: " + command, 2);
    };

    auto field = addChild<engine::InputField>("DemoInput");
    field->setColor(Color::rgba8(245, 245, 245));
    field->setCornerRadius(10);
    field->setCharacterLimit(20);
    place(*field, left, top + 64, 170, 44);
    field->placeholder()->setText("Type here");
    field->setText("Tonk Table");

    auto slider = addChild<engine::Slider>("DemoSlider");
    place(*slider, left, top + 124, 170, 24);
    slider->setValue(0.65f);

    auto panel = addChild<engine::Image>("RoundedPanel");
    panel->setColor(Color::rgba8(38, 52, 92));
    panel->setCornerRadius(18);
    place(*panel, 220, top, 250, 120);
    auto rich = panel->addChild<engine::Text>("RichText");
    // The escaped part shows how text containing tags can be put into rich text without being read
    // as markup.
    rich->setText(
        "Rich text: <color=#ffd54fff>gold</color>, <color=red>red</color>, "
        "<color=#4fc3f7>blue</color> and " +
        engine::Text::escape("<b>escaped</b>") + " tags");
    rich->setFontSize(18);
    rich->setAlignment(engine::TextAlign::UpperLeft);
    // Leaves a margin of 12 at the sides and 5 above and below within the 250 x 120 panel, centred
    // by the position 0, 0.
    rich->setSize(226, 110);
    rich->setLocalPosition(0, 0);

    auto list = addChild<engine::ScrollList>("DemoList");
    list->setColor(Color::rgba8(250, 250, 250, 40));
    list->setCornerRadius(8);
    place(*list, 490, top, 200, 120);
    list->cellLength = 36;
    list->setSpacing(4);
    // 40 rows of 36 with gaps of 4 make 1596 pixels against a view of 120, so the list has plenty
    // to scroll and cells to reuse.
    list->itemCount = [] { return 40; };
    list->cellForIndex = [](engine::ScrollList& view, int row) {
        // Asks for a used cell first and builds one only when none is returned. The name here must
        // match the reuseIdentifier set on new cells, or they would not be found again.
        auto cell = view.dequeueCell("row");
        if (!cell) {
            cell = engine::Node::create<engine::ScrollCell>("Row");
            cell->reuseIdentifier = "row";
            cell->setSize(200, 36);
            auto back = cell->addChild<engine::Image>("Back");
            back->setColor(Color::rgba8(255, 255, 255, 30));
            back->setCornerRadius(6);
            back->fillParent();
            back->setRaycastTarget(false);
            auto text = cell->addChild<engine::Text>("Label");
            text->setFontSize(16);
            text->setRichText(false);
            text->fillParent();
        }
        // Outside the if, because a reused cell still carries the text of its former row. The name
        // and type must match the child added above, as the result is used unchecked.
        cell->findDescendant<engine::Text>("Label")->setText("Recycled row " + std::to_string(row + 1));
        return cell;
    };
    auto bar = addChild<engine::ScrollBar>("DemoScrollBar");
    bar->setColor(Color::rgba8(255, 255, 255, 50));
    place(*bar, 694, top, 14, 120);
    list->setScrollBar(bar);
    // Last, once the callbacks, cell length, spacing and scroll bar are all set.
    list->reloadData();

    // Fill amounts, rotation, alpha and the card flip, each on a card picture.
    auto card = [&](const std::string& name, const char* sprite, float x) {
        auto image = addChild<engine::Image>(name);
        image->setSprite(engine::Resources::sprite("Cards/", sprite));
        image->setRaycastTarget(false);
        label(*this, name + "Caption", name, x, top, 110, 14);
        // Starts 20 below the caption and is 100 high, so it ends level with the 120 high panel
        // and list.
        place(*image, x, top + 20, 72, 100);
        return image;
    };
    auto radial = card("Radial", "l-1", 730);
    radial->setFillMethod(engine::FillMethod::Radial360);
    radial->setFillOrigin(2);
    radial->setFillAmount(0.7f);
    auto horizontal = card("Horizontal", "k-13", 830);
    horizontal->setFillMethod(engine::FillMethod::Horizontal);
    horizontal->setFillAmount(0.55f);
    auto rotated = card("Rotated", "c-12", 930);
    rotated->setLocalEulerAngles({0, 0, 12});
    auto faded = card("Alpha", "f-11", 1030);
    faded->setAlpha(0.45f);
    auto flip = card("Flip", "l-7", 1130);
    // The starting angle for the turn below, which ends at -55 and so shows the card leaning both
    // ways.
    flip->setLocalEulerAngles({0, 55, 0});
    // One turn, then the gallery stands still and costs nothing to show.
    engine::Tween::rotate(flip, {0, -55, 0}, 1.6f);
}

}  // namespace app
