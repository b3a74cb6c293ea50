/*
 * Checks the widgets through what a player would see or do. Drawing tests render into a
 * NullRenderer and look up the recorded call by node name; input tests send pointer, key and text
 * events to the scene, with screenOf turning world points into screen points. The rich text parser
 * is tested alone, since Text and InputField rely on its markup and escaping. Most expected
 * numbers follow from centred rectangles and a fixed approximate character width, so changing a
 * size or font means working them out again.
 */
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/null_renderer.h"
#include "engine/rich_text.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine_test.h"

namespace engine::test {
namespace {

using WidgetTest = EngineTest;

TEST_F(WidgetTest, ImageFillAmountRadialAndHorizontal) {
    auto img = scene.root()->addChild<Image>("img");
    img->setSize(200, 100);
    img->setColor({0, 1, 0, 1});
    // Stands in for a screen: draws nothing but keeps the calls of a render so that they can be
    // looked up.
    NullRenderer r(true);
    for (auto method : {FillMethod::Radial360, FillMethod::Horizontal}) {
        img->setFillMethod(method);
        img->setFillAmount(0.25f);
        scene.render(r);
        const auto* call = r.find("img");
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->image.fill, method);
        EXPECT_FLOAT_EQ(call->image.fillAmount, 0.25f);
        // A node at the world origin is drawn around screen point (640, 360), which other
        // expectations here also use.
        EXPECT_EQ(call->image.quad.center, (Vec2{640, 360}));
        EXPECT_FLOAT_EQ(call->image.quad.width, 200);
        img->setFillAmount(0);
        // The result of find is asked for anew after this render, since the earlier pointer
        // belongs to the previous one.
        scene.render(r);
        EXPECT_EQ(r.find("img"), nullptr);  // nothing left to show
    }
    // Out-of-range amounts are clamped, so 3 reads back as a full image.
    img->setFillAmount(3);
    EXPECT_EQ(img->fillAmount(), 1);
}

TEST_F(WidgetTest, ImageQuadFollowsTheFlipAndTheAspect) {
    auto bmp = std::make_shared<Bitmap>(50, 100);
    auto img = scene.root()->addChild<Image>("img");
    img->setSprite(std::make_shared<const Sprite>(Sprite{"tall", bmp}));
    img->setSize(200, 100);
    // The bitmap is half as wide as it is high. Fitted into 200 x 100, the height is the limit,
    // which leaves a width of 100 * 50 / 100 = 50.
    img->setPreserveAspect(true);
    NullRenderer r(true);
    scene.render(r);
    EXPECT_FLOAT_EQ(r.find("img")->image.quad.width, 50);
    EXPECT_EQ(r.find("img")->image.bitmap, bmp.get());
    img->setPreserveAspect(false);
    // Turning about the vertical axis narrows the quad by the cosine: 200 * cos 60° = 100. Past
    // 90° the cosine turns negative, which comes out as a mirrored quad and not as a negative
    // width or an angle.
    img->setLocalEulerAngles({0, 60, 0});  // half way into a card flip
    scene.render(r);
    EXPECT_NEAR(r.find("img")->image.quad.width, 100, 1e-3f);
    EXPECT_FALSE(r.find("img")->image.quad.flipX);
    img->setLocalEulerAngles({0, 120, 0});
    scene.render(r);
    EXPECT_TRUE(r.find("img")->image.quad.flipX);
    EXPECT_EQ(r.find("img")->image.quad.angle, 0);
    // The same rule about the horizontal axis: beyond 90° the image is upside down, so flipY is
    // set and flipX must stay clear.
    img->setLocalEulerAngles({150, 0, 0});
    scene.render(r);
    EXPECT_TRUE(r.find("img")->image.quad.flipY);
    EXPECT_FALSE(r.find("img")->image.quad.flipX);
    // The sign changes because screen y grows downwards while world y grows upwards.
    img->setLocalEulerAngles({0, 0, 30});
    scene.render(r);
    EXPECT_NEAR(r.find("img")->image.quad.angle, -30, 1e-3f);  // counter-clockwise in the world
}

// The markup and the pieces it should split into, each with its text and colour.
struct RichCase {
    const char* markup;
    std::vector<std::pair<std::string, Color>> spans;
};

// Closing a nested tag returns to the colour around it, so z is blue again after the yellow y.
// Tags that are not understood stay visible as text, but a closing colour tag without an opener
// disappears, also after a rejected opener. Green is the darker (0, 128, 0), not full green.
// Escaped brackets turn back into plain ones without forming a tag.
TEST(RichText, ColourTagsNamedColoursAndLiteralText) {
    const Color base = Color::white();
    const RichCase cases[] = {
        {"plain", {{"plain", base}}},
        {"<color=#FF000080>half</color> rest", {{"half", {1, 0, 0, 128 / 255.0f}}, {" rest", base}}},
        {"<color=#00ff00>g</color>", {{"g", {0, 1, 0, 1}}}},
        {"<color=green>a</color><color=red>b</color>", {{"a", Color::rgba8(0, 128, 0)}, {"b", {1, 0, 0, 1}}}},
        {"<color=blue>x<color=yellow>y</color>z</color>",
         {{"x", {0, 0, 1, 1}}, {"y", {1, 1, 0, 1}}, {"z", {0, 0, 1, 1}}}},
        {"<color=\"black\">q</color>", {{"q", {0, 0, 0, 1}}}},
        {"<color=#12>bad</color>", {{"<color=#12>bad", base}}},  // not a colour: shown as written
        {"<size=3>s</size>", {{"<size=3>s</size>", base}}},
        {"a < b > c", {{"a < b > c", base}}},
        {"stray</color>", {{"stray", base}}},
        {"&lt;color=red&gt;", {{"<color=red>", base}}},
    };
    for (const auto& c : cases) {
        auto spans = parseRichText(c.markup, base);
        ASSERT_EQ(spans.size(), c.spans.size()) << c.markup;
        for (size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].text, c.spans[i].first) << c.markup;
            // Colours are compared as 8-bit steps, so a channel parsed from hex need not equal the
            // expected float bit for bit.
            EXPECT_EQ(Color::to8(spans[i].color.a), Color::to8(c.spans[i].second.a)) << c.markup;
            EXPECT_EQ(Color::to8(spans[i].color.r), Color::to8(c.spans[i].second.r)) << c.markup;
            EXPECT_EQ(Color::to8(spans[i].color.g), Color::to8(c.spans[i].second.g)) << c.markup;
            EXPECT_EQ(Color::to8(spans[i].color.b), Color::to8(c.spans[i].second.b)) << c.markup;
        }
    }
}

// A single span in the outer colour means no inner tag took effect. The typed text "&lt;" is the
// subtle case: the ampersand has to be escaped too, or the parser would turn it into a bracket and
// show something other than what was typed.
TEST(RichText, EscapedTextCannotInjectTags) {
    for (std::string hostile : {"<color=red>boss</color>", "</color></b><b>", "&lt;", "a&b<>"}) {
        std::string markup = "<color=#FFFF00>" + Text::escape(hostile) + "</color>";
        auto spans = parseRichText(markup, Color::white());
        ASSERT_EQ(spans.size(), 1u) << hostile;
        EXPECT_EQ(spans[0].text, hostile);
        EXPECT_EQ(spans[0].color, (Color{1, 1, 0, 1}));
    }
}

TEST_F(WidgetTest, TextWrapsAlignsAndDrawsColouredRuns) {
    auto t = scene.root()->addChild<Text>("t");
    t->setFontSize(20);  // 10 px per character in the approximation
    // Seven characters of 10 px fit into 75. "aaa bbb" takes 70, and the space after it stays on
    // that line although it reaches past the edge; "ccc" starts the next one.
    t->setSize(75, 100);
    t->setAlignment(TextAlign::UpperLeft);
    t->setText("aaa <color=red>bbb</color> ccc");
    auto runs = t->layout();
    // A run ends where the colour or the line changes, so the space after the red word is a run of
    // its own.
    ASSERT_EQ(runs.size(), 4u);
    const char* texts[] = {"aaa ", "bbb", " ", "ccc"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(runs[i].text, texts[i]);
    EXPECT_EQ(runs[1].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(runs[0].top, 50);  // upper edge of the rectangle
    EXPECT_EQ(runs[2].top, 50);
    EXPECT_EQ(runs[3].top, 50 - 24);  // "ccc" did not fit: one line lower
    // The rectangle is centred on the node, so its left edge is at -75 / 2. The red word follows
    // four characters, or 40 px, later.
    EXPECT_EQ(runs[0].x, -37.5f);
    EXPECT_EQ(runs[1].x, -37.5f + 40);
    EXPECT_EQ(runs[3].x, -37.5f);
    EXPECT_EQ(t->plainText(), "aaa bbb ccc");
    // The preferred size ignores the wrapping width: eleven characters on one line give 110 by one
    // line height of 24.
    EXPECT_EQ(t->preferredSize(), (Vec2{110, 24}));

    // A word longer than the line runs past the edge, or, where asked, breaks where it
    // overflows, never inside a character.
    t->setText("xy aaaaaaaaaaaaaaaaa");
    runs = t->layout();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].text, "aaaaaaaaaaaaaaaaa");
    // The long word still moves to a fresh line first and is then cut after every seventh
    // character, so its 17 letters become 7, 7 and 3.
    t->setBreakLongWords(true);
    runs = t->layout();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "xy ");
    const char* pieces[] = {"aaaaaaa", "aaaaaaa", "aaa"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(runs[i + 1].text, pieces[i]);
        EXPECT_EQ(runs[i + 1].top, 50 - 24 * float(i + 1));
        EXPECT_LE(runs[i + 1].width, 75);
    }
    // Each letter is two bytes in UTF-8, so an even byte count and a lead byte at the front of
    // every run show that the line breaks fell between letters.
    t->setText("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");  // ten of one
                                                                                                     // two-byte letter
    for (const auto& run : t->layout()) {
        EXPECT_EQ(run.text.size() % 2, 0u) << run.text;
        EXPECT_EQ(static_cast<unsigned char>(run.text[0]), 0xC3u) << run.text;
    }
    t->setBreakLongWords(false);

    t->setAlignment(TextAlign::MiddleRight);
    t->setText("ab\ncd");
    runs = t->layout();
    ASSERT_EQ(runs.size(), 2u);
    // Right-aligned: the line is 20 px wide and ends at the right edge, 37.5. Two lines make a
    // block 48 px high, which is centred, so its top is at 24.
    EXPECT_EQ(runs[0].x, 37.5f - 20);
    EXPECT_EQ(runs[0].top, 24);

    NullRenderer r(true);
    t->setAlignment(TextAlign::UpperLeft);
    t->setText("<color=red>hi</color> yo");
    scene.render(r);
    const auto* call = r.find("t");
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(call->text.runs.size(), 2u);
    EXPECT_EQ(call->text.runs[0].text, "hi");
    // World to screen adds the centre and turns y round: the top edge at 50 lands at 360 - 50 =
    // 310.
    EXPECT_EQ(call->text.runs[0].position, (Vec2{640 - 37.5f, 360 - 50}));
    EXPECT_EQ(call->text.runs[0].fontSize, 20);
    EXPECT_EQ(r.textOf("t"), "hi yo");
}

TEST_F(WidgetTest, ButtonPlaysTheClickSoundThenCallsItsCommand) {
    NullAudio audio;
    // Registers a pointer to a local object, so it has to be cleared before the test ends.
    Audio::setCurrent(&audio);
    auto b = scene.root()->addChild<Button>("b");
    b->setCommand("close");
    std::vector<std::string> got;
    b->onClick = [&](const std::string& command) {
        // Runs inside the handler, where the sound must already be on the list; a check after the
        // click could not tell the order.
        EXPECT_EQ(audio.played(), std::vector<int>{0}) << "sound before the handler";
        got.push_back(command);
    };
    click(screenOf({0, 0}));
    EXPECT_EQ(got, std::vector<std::string>{"close"});
    b->setInteractable(false);
    // A disabled button ignores both a pointer click and a direct call to click(), and plays no
    // sound for either.
    click(screenOf({0, 0}));
    b->click();
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(audio.played().size(), 1u);
    b->setInteractable(true);
    // A Ref is captured because the handler is stored in the button: a shared pointer there would
    // make the button keep itself alive. The test's own b keeps the object readable after it has
    // been destroyed.
    b->onClick = [self = Ref<Button>(b)](const std::string&) {
        self->destroyImmediate();
    };  // a handler may close its button
    b->click();
    EXPECT_TRUE(b->isDestroyed());
    Audio::setCurrent(nullptr);
}

TEST_F(WidgetTest, ClicksStaySilentWhileClickSoundsAreOff) {
    NullAudio audio;
    Audio::setCurrent(&audio);
    auto b = scene.root()->addChild<Button>("b");
    int handled = 0;
    b->onClick = [&](const std::string&) { ++handled; };
    // This switch is shared by all buttons, so it must be back on before the test ends or later
    // tests would click in silence.
    Button::setClickSoundOn(false);
    click(screenOf({0, 0}));
    EXPECT_EQ(handled, 1) << "a silent button still works";
    EXPECT_TRUE(audio.played().empty());
    Button::setClickSoundOn(true);
    click(screenOf({0, 0}));
    EXPECT_EQ(audio.played(), std::vector<int>{0});
    Audio::setCurrent(nullptr);
}

// Starts each test with a focused, empty field of 400 x 60 around the origin; the click on its
// middle gives it the focus. The two lists collect what the change and end-of-edit callbacks
// report, in order.
class InputFieldTest : public WidgetTest {
protected:
    void SetUp() override {
        field = scene.root()->addChild<InputField>("field");
        field->setSize(400, 60);
        field->onValueChanged = [this](const std::string& v) { changes.push_back(v); };
        field->onEndEdit = [this](const std::string& v) { ends.push_back(v); };
        click(screenOf({0, 0}));
    }
    std::shared_ptr<InputField> field;
    std::vector<std::string> changes, ends;
};

// Typing goes in at the caret: Left moves it from 4 to 3, and the new letter makes "hello" with
// the caret at 4. Backspace and Delete then take one letter off each end.
TEST_F(InputFieldTest, TypingBackspaceAndCaret) {
    ASSERT_TRUE(field->isFocused());
    scene.textInput("helo");
    scene.keyDown(Key::Left);
    scene.textInput("l");
    EXPECT_EQ(field->text(), "hello");
    EXPECT_EQ(field->caret(), 4u);
    scene.keyDown(Key::End);
    scene.keyDown(Key::Backspace);
    scene.keyDown(Key::Home);
    scene.keyDown(Key::Delete);
    EXPECT_EQ(field->text(), "ell");
    scene.keyDown(Key::Home);
    scene.keyDown(Key::Backspace);  // nothing before the caret
    EXPECT_EQ(field->text(), "ell");
    // The accented letter is two bytes but one caret step. Right passes the "e" behind it,
    // Backspace removes that "e", and the caret is back at 1, counted in characters.
    scene.textInput("é");
    scene.keyDown(Key::Right);
    scene.keyDown(Key::Backspace);
    EXPECT_EQ(field->text(), "éll");
    EXPECT_EQ(changes.back(), "éll");
    EXPECT_EQ(field->caret(), 1u);
}

TEST_F(InputFieldTest, ClickPutsTheCaretAtTheNearestCharacter) {
    scene.textInput("hello");
    // Font 24: 12 px per character, the text starts 12 px inside the left edge (x = -200).
    constexpr float left = -200 + 12;
    // 28 px into the text is 2.33 characters, so the nearest gap is the one after the second.
    click(screenOf({left + 2 * 12 + 4, 0}));
    EXPECT_EQ(field->caret(), 2u);
    click(screenOf({190, 0}));  // past the end
    EXPECT_EQ(field->caret(), 5u);
    field->setMultiLine(true);
    field->setText("ab\ncdef");
    field->setSize(400, 200);
    // The caret counts through the whole text, line break included: the second line starts at 3,
    // and three letters further is 6.
    click(screenOf({left + 3 * 12, -20}));  // the second line, after "cde"
    EXPECT_EQ(field->caret(), 6u);
    click(screenOf({left, 20}));  // start of the first line
    EXPECT_EQ(field->caret(), 0u);
    scene.textInput("x");
    EXPECT_EQ(field->text(), "xab\ncdef");
}

// The side margin is 12 px but at most a quarter of the width, so a field 32 wide gives 8 and
// keeps 16 for text. Several lines add 6 px above and below: 200 - 2 * 6 = 188. With the pivot in
// the lower left corner the field's own space starts there, so the text begins at 12 rather than
// at a negative x.
TEST_F(InputFieldTest, TheTextAndItsPlaceholderKeepAMarginInsideTheField) {
    struct Case {
        const char* what;
        Vec2 size, pivot;
        bool multiLine;
        Rect inside;  // in the field's own space
    };
    const Case cases[] = {
        {"a form field", {400, 60}, {0.5f, 0.5f}, false, {-188, -30, 376, 60}},
        {"pinned at its lower left corner", {300, 50}, {0, 0}, false, {12, 0, 276, 50}},
        {"a narrow field gives a quarter of its width", {32, 40}, {0.5f, 0.5f}, false, {-8, -20, 16, 40}},
        {"several lines: room above and below too", {400, 200}, {0.5f, 0.5f}, true, {-188, -94, 376, 188}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        field->setMultiLine(c.multiLine);
        field->setPivot(c.pivot);
        field->setSize(c.size);
        // Called directly so that the new size and pivot take effect without running a frame.
        field->lateUpdate();
        for (auto* t : {field->textComponent().get(), field->placeholder().get()}) {
            const Rect r = t->localRect();
            // The text's rectangle is relative to its own pivot; adding its position brings it
            // into the field's space, so the check does not depend on which pivot the text uses.
            const Vec2 at = {t->localPosition().x, t->localPosition().y};
            EXPECT_FLOAT_EQ(at.x + r.x, c.inside.x);
            EXPECT_FLOAT_EQ(at.y + r.y, c.inside.y);
            EXPECT_FLOAT_EQ(r.w, c.inside.w);
            EXPECT_FLOAT_EQ(r.h, c.inside.h);
        }
    }
}

TEST_F(InputFieldTest, PasteCharacterLimitAndFilters) {
    field->setCharacterLimit(8);
    // A single-line field turns the pasted line break into a space. Eight characters then reach
    // just past "two", so the trailing space is kept.
    scene.paste("one\ntwo three");
    EXPECT_EQ(field->text(), "one two ");  // one line, cut at the limit
    scene.textInput("x");
    EXPECT_EQ(field->text(), "one two ");

    field->setText("");
    // Zero means no limit.
    field->setCharacterLimit(0);
    field->setContentType(ContentType::IntegerNumber);
    // A minus counts only at the front, and the letter and the point are dropped for whole
    // numbers. What remains is joined, so "-12a.5-" becomes "-125".
    scene.textInput("-12a.5-");
    EXPECT_EQ(field->text(), "-125");
    field->setContentType(ContentType::DecimalNumber);
    // Text set from code passes the same filter as typed text. The first point is kept and the
    // second dropped.
    field->setText("1.2.3");
    EXPECT_EQ(field->text(), "1.23");
    field->setContentType(ContentType::Pin);
    field->setText("12ab34");
    EXPECT_EQ(field->text(), "1234");
}

TEST_F(InputFieldTest, EnterEndsASingleLineAndBreaksAMultiLine) {
    scene.textInput("hi");
    scene.keyDown(Key::Enter);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, std::vector<std::string>{"hi"});
    field->setMultiLine(true);
    // Activating puts the caret behind the existing text, so the break and the new word are added
    // at the end.
    field->activate();
    scene.keyDown(Key::Enter);
    scene.textInput("there");
    EXPECT_EQ(field->text(), "hi\nthere");
    click(screenOf({500, 300}));  // elsewhere: the edit ends
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends.back(), "hi\nthere");
}

// Once a submit action is set, Enter calls it in place of its usual effect: no line break on a
// multi-line field, and no end of edit on a single-line one.
TEST_F(InputFieldTest, EnterRunsTheSubmitActionOnEitherKindOfField) {
    std::vector<std::string> submitted;
    field->onSubmit = [&](const std::string& v) { submitted.push_back(v); };
    for (bool multi : {false, true}) {
        field->setMultiLine(multi);
        field->setText("go");
        field->activate();
        scene.keyDown(Key::Enter);
        EXPECT_EQ(field->text(), "go") << "no line break added, multi-line " << multi;
        EXPECT_TRUE(field->isFocused()) << "typing goes on after a submit";
    }
    EXPECT_EQ(submitted, (std::vector<std::string>{"go", "go"}));
    EXPECT_TRUE(ends.empty());
    // The field is destroyed while it is still handling the key, so nothing after the submit call
    // may count on a live field. The fixture's pointer keeps the object readable for the check.
    field->onSubmit = [this](const std::string&) { field->destroyImmediate(); };
    scene.keyDown(Key::Enter);  // a submit that closes the form takes the field with it
    EXPECT_TRUE(field->isDestroyed());
}

// The shown text equals the typed text only if the tag was escaped; an unescaped one would have
// vanished into colour.
TEST_F(InputFieldTest, DisplayEscapesWhatWasTypedAndMasksPasswords) {
    scene.textInput("<color=red>x");
    field->deactivate();
    frames(1);
    EXPECT_EQ(field->textComponent()->plainText(), "<color=red>x");
    field->setContentType(ContentType::Password);
    // No frame runs from here on, so setText has to refresh both the masked display and the
    // placeholder by itself.
    field->setText("abc");
    EXPECT_EQ(field->textComponent()->plainText(), "***");
    field->setText("");
    EXPECT_TRUE(field->placeholder()->activeSelf());
}

TEST_F(WidgetTest, SliderFromPointerAndValueRules) {
    auto s = scene.root()->addChild<Slider>("s");
    s->setSize(400, 40);
    s->setRange(0, 200);
    std::vector<float> seen;
    s->onValueChanged = [&](float v) { seen.push_back(v); };
    // The track runs from -200 to 200, so 100 lies (100 + 200) / 400 = 0.75 along, which is 150 in
    // a range of 200.
    click(screenOf({100, 0}));  // three quarters along
    EXPECT_FLOAT_EQ(s->value(), 150);
    EXPECT_FLOAT_EQ(s->fill()->fillAmount(), 0.75f);
    scene.pointerDown(screenOf({100, 0}));
    scene.pointerMove(screenOf({-300, 0}));  // dragged past the left end
    scene.pointerUp(screenOf({-300, 0}));
    EXPECT_FLOAT_EQ(s->value(), 0);
    s->setWholeNumbers(true);
    s->setValue(12.6f);
    EXPECT_FLOAT_EQ(s->value(), 13);
    s->setValue(1e9f);
    EXPECT_FLOAT_EQ(s->value(), 200);
    // Only real changes are reported: pressing again at 150, releasing at 0 and switching to whole
    // numbers at 0 add nothing. Values arrive already rounded and clamped, 12.6 as 13 and 1e9 as
    // 200.
    EXPECT_EQ(seen, (std::vector<float>{150, 0, 13, 200}));
}

TEST_F(WidgetTest, ScrollBarDragAndTrackPress) {
    auto bar = scene.root()->addChild<ScrollBar>("bar");
    bar->setSize(20, 400);
    // A quarter of 400 makes the handle 100 long and leaves its centre 300 of travel, from -150 to
    // 150.
    bar->setHandleSize(0.25f);
    bar->setValue(0);
    EXPECT_FLOAT_EQ(bar->handle()->localPosition().y, -150);  // handle at the bottom
    scene.pointerDown(screenOf({0, -150}));
    scene.pointerMove(screenOf({0, 0}));  // grabbed the handle centre, moved up 150 of 300
    scene.pointerUp(screenOf({0, 0}));
    EXPECT_NEAR(bar->value(), 0.5f, 1e-5f);
    // At value 0.5 the handle covers -50 to 50, so this press misses it and moves its centre to
    // the pointer.
    click(screenOf({0, 150}));  // the track above: jumps to the top
    EXPECT_FLOAT_EQ(bar->value(), 1);
}

TEST_F(WidgetTest, LayoutsPlaceChildrenInOrder) {
    auto row = scene.root()->addChild<HorizontalLayout>("row");
    row->setSize(300, 100);
    row->spacing = 10;
    row->padding.left = 5;
    row->childAlignment = LayoutGroup::Align::Center;
    for (int i = 0; i < 3; ++i) row->addChild(std::to_string(i))->setSize(50, 20);
    // An inactive child takes up neither width nor spacing, so the third child follows the first
    // after a single gap of 10.
    row->child(1)->setActive(false);
    row->layoutNow();
    EXPECT_EQ(row->child(0)->localPosition().xy(), (Vec2{-150 + 5 + 25, 0}));
    // Positions are centres: left edge, padding, the first child's width, the gap and half a width
    // add up to -60. Centre alignment shows in y alone; the row still fills from the left.
    EXPECT_EQ(row->child(2)->localPosition().xy(), (Vec2{-150 + 5 + 50 + 10 + 25, 0}));

    auto column = scene.root()->addChild<VerticalLayout>("column");
    column->setSize(100, 10);
    // Lets the content set the height, which replaces the 10 given above: 30 + 4 + 30 = 64. The
    // top child's centre is then 32 - 15 = 17, and the other mirrors it.
    column->fitContent = true;
    column->spacing = 4;
    for (int i = 0; i < 2; ++i) column->addChild(std::to_string(i))->setSize(100, 30);
    // The row was laid out by a direct call; the column relies on the frame to do it.
    frames(1);
    EXPECT_EQ(column->size().y, 64);
    EXPECT_EQ(column->child(0)->localPosition().y, 17);
    EXPECT_EQ(column->child(1)->localPosition().y, -17);
}

}  // namespace
}  // namespace engine::test
