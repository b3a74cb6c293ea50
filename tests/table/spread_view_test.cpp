// The spread view and its small card faces: the order faces are added in, the scale a long spread
// shrinks to, and what each face shows (rank text, suit picture, its suit's ink).
#include "table_fixture.h"

#include "engine/resources.h"
#include "engine/sdl/font_library.h"

namespace tabletest {
namespace {

class SpreadViewTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        seat(2, 0, {1});  // the table's deck of records
    }
    std::shared_ptr<PairRend> spread() { return play().pairRend(*play().TempCardParent.lock()); }
    CardRef card(const std::string& name) {
        auto c = play().getCard(name);
        EXPECT_TRUE(c) << name;
        return c ? c : std::make_shared<CARD>(0, 0);
    }
    static std::vector<std::string> shown(const PairRend& p) {
        std::vector<std::string> out;
        for (const auto& f : p.faces()) out.push_back(f->NumberText->text());
        return out;
    }
};

TEST_F(SpreadViewTest, FacesGoToTheFrontOrTheEndAndLongSpreadsShrink) {
    auto p = spread();
    p->SPread(card("1-l-5"), false);
    p->SPread(card("1-l-6"), false);
    p->SPread(card("1-l-4"), true);
    EXPECT_EQ(shown(*p), (std::vector<std::string>{"4", "5", "6"}));
    ASSERT_EQ(p->_list.size(), 3u);
    EXPECT_EQ(p->_list.front()->card_name, "1-l-4");
    EXPECT_EQ(p->_list.back()->card_name, "1-l-6");

    const std::pair<size_t, float> scales[] = {{1, 1}, {5, 1}, {6, 0.8440f}, {9, 0.5743f}, {13, 0.5f}};
    for (auto [cards, expected] : scales) EXPECT_NEAR(PairRend::ScaleFor(cards), expected, 1e-4f) << cards;
    for (int rank = 7; rank <= 9; ++rank) p->SPread(card("1-l-" + std::to_string(rank)), false);
    app.advance(0.3);
    EXPECT_NEAR(p->scale, 0.8440f, 1e-4f);
    EXPECT_NEAR(p->localScale().x, 0.8440f, 1e-3f) << "the view grows to its scale over 0.2 s";
}

TEST_F(SpreadViewTest, EachFaceShowsItsRankItsSuitPictureAndItsInk) {
    auto p = spread();
    struct Case {
        std::string name;
        int rank;  // 0: as the deck has it
        std::string text;
        const char* suit;
        int ink;
    };
    const engine::Color kInks[] = {CharRend::inks[static_cast<size_t>(CardType::k)],
                                   CharRend::inks[static_cast<size_t>(CardType::l)]};
    const Case cases[] = {{"1-k-13", 0, "K", "k", 0},
                          {"2-f-10", 0, "10", "f", 0},
                          {"1-l-1", 0, "A", "l", 1},
                          {"2-c-12", 0, "Q", "c", 1},
                          {"1-c-1", 14, "A", "c", 1},  // an ace above the king
                          {"1-j-1", 0, "JK", "j", 1},
                          // a joker standing for the nine of clubs in a run: its rank, its star
                          {"2-j-2=c-9", 0, "9", "j", 1}};
    for (const auto& c : cases) {
        const auto stands = c.name.find('=');
        auto record = std::make_shared<CARD>(*card(c.name.substr(0, stands)));
        if (stands != std::string::npos) {
            record->card_name = c.name.substr(stands + 1);  // as the run's rules make it stand in
            record->InitDetail();
            ASSERT_TRUE(record->isJoker());
            ASSERT_EQ(record->card_type, CardType::c);
        }
        if (c.rank) record->card_rank = c.rank;
        p->SPread(record, false);
        auto face = p->faces().back();
        EXPECT_EQ(face->NumberText->text(), c.text) << c.name;
        EXPECT_EQ(face->NumberText->color(), kInks[c.ink]) << c.name;
        ASSERT_TRUE(face->Icon->sprite()) << c.name << " has a suit picture";
        EXPECT_EQ(face->Icon->sprite(), engine::Resources::sprite("Suits/", c.suit)) << c.name;
    }
}

// The four-colour deck, switched on while spreads lie on the table: every face already laid takes
// its suit's new ink, not only the faces laid afterwards.
TEST_F(SpreadViewTest, FacesOnTheTableFollowANewInkForTheirSuit) {
    const auto saved = CharRend::inks;
    auto p = spread();
    for (const char* name : {"1-c-4", "1-c-5", "1-c-6"}) p->SPread(card(name), false);
    auto other = spread();
    for (const char* name : {"1-k-4", "1-k-5", "1-k-6"}) other->SPread(card(name), false);
    const engine::Color blue = engine::Color::rgba8(31, 95, 191);
    CharRend::inks[static_cast<size_t>(CardType::c)] = blue;
    app.frame();
    for (const auto& f : p->faces()) EXPECT_EQ(f->NumberText->color(), blue);
    for (const auto& f : other->faces()) EXPECT_EQ(f->NumberText->color(), saved[static_cast<size_t>(CardType::k)]);
    CharRend::inks = saved;
}

TEST_F(SpreadViewTest, EveryRankReadsInThePartOfItsFaceLeftUncovered) {
    auto p = spread();
    for (const char* name : {"1-c-10", "1-c-11", "1-j-1", "2-c-12", "2-f-10", "1-c-13"}) p->SPread(card(name), false);
    auto faces = p->faces();
    ASSERT_EQ(faces.size(), 6u);
    const float uncovered = faces[1]->localPosition().x - faces[0]->localPosition().x;
    for (size_t i = 0; i + 1 < faces.size(); ++i) {
        auto text = faces[i]->NumberText.lock();
        ASSERT_TRUE(text);
        const auto& t = *text;
        // The real face the SDL build draws with (the text size is in pixels).
        auto [w, h] = engine::sdl::FontLibrary::shared().measure(engine::sdl::FontFace::SansBold,
                                                                 static_cast<int>(t.fontSize()), t.text());
        ASSERT_GT(w, 0) << engine::sdl::FontLibrary::shared().lastError();
        EXPECT_LE(static_cast<float>(w), uncovered) << t.text();
    }
}

}  // namespace
}  // namespace tabletest
