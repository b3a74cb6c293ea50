// The table chat panel and its bubbles, on a stand-in table screen with two seats.
#include "lobby/chat_cell_detail.h"
#include "lobby/chat_ui.h"
#include "social_fixture.h"

namespace {

using nlohmann::json;
using namespace std::chrono;

// Builds the chat panel on a bare "PlayUI" node. Lines from "me" and "w" have a seat to put a
// bubble at; any other writer has none.
class ChatTest : public SocialLobbyTest {
protected:
    void SetUp() override {
        SocialLobbyTest::SetUp();
        table = scene->root()->addChild<engine::Node>("PlayUI");
        table->setSize(1280, 720);
        gs->player.currentState = UIState::Play;
        gs->table._tbid = "t1";
        // Gives a seat's position and its number. Number 0 leads to the left-hand bubble form and
        // 2 to the right-hand one; no value means the writer is not seated.
        ChatUI::seatOf = [](const std::string& id) -> std::optional<ChatUI::SeatSpot> {
            if (id == "me") return ChatUI::SeatSpot{{0, -250, 0}, 0};
            if (id == "w") return ChatUI::SeatSpot{{450, 100, 0}, 2};
            return std::nullopt;
        };
        chat = ChatUI::Create(*table);
        scene->tick(1.0 / 60);
    }
    void TearDown() override {
        // The hook is static, so it is cleared before the next test.
        ChatUI::seatOf = nullptr;
        SocialLobbyTest::TearDown();
    }
    // Every line carries the same UTC time, and any writer other than "me" is named Walter, even
    // the unseated "x".
    static json line(const std::string& id, const std::string& user, const std::string& msg) {
        return {{"_id", id},
                {"userId", user},
                {"userName", user == "me" ? "Ada" : "Walter"},
                {"msg", msg},
                {"time", "2024-03-05T07:08:09.000Z"}};
    }
    // Looks only at the table's direct children, which leaves out the panel's rows although they
    // are ChatCells too. Destroyed bubbles that are still attached are skipped.
    std::vector<std::shared_ptr<ChatCell>> bubbles() const {
        std::vector<std::shared_ptr<ChatCell>> out;
        for (const auto& c : table->children())
            if (auto b = std::dynamic_pointer_cast<ChatCell>(c); b && !b->isDestroyed()) out.push_back(b);
        return out;
    }
    std::shared_ptr<engine::Node> table;
    std::shared_ptr<ChatUI> chat;
};

// The first opening has to wait for the history, which then fills the list, makes the bubbles and
// opens the panel. The second finds the list already there and opens without asking.
TEST_F(ChatTest, TheChatButtonAsksForTheHistoryWhichOpensThePanelInOrder) {
    chat->OpenFromTable();
    ASSERT_EQ(sentWith("chatHistory").size(), 1u);
    EXPECT_EQ(sentWith("chatHistory")[0], (json{{"lastId", ""}}));
    EXPECT_TRUE(Preloader::Inst->isShowing());
    reply("chatHistory", json::array({line("1", "w", "m1"), line("2", "me", "m2"), line("3", "x", "m3")}));
    ASSERT_EQ(chat->chatList.size(), 3u);
    EXPECT_EQ(chat->chatList[0]["msg"], "m1") << "kept oldest first, as the server sends it";
    EXPECT_EQ(chat->chatList[2]["msg"], "m3");
    auto seen = bubbles();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0]->activeSelf());
    EXPECT_TRUE(seen[0]->cellArr[1].obj->activeSelf()) << "a seat on the right side takes the right-hand form";
    EXPECT_TRUE(seen[1]->cellArr[0].obj->activeSelf());
    EXPECT_FALSE(seen[2]->activeSelf()) << "nobody seated wrote m3";
    advance(0.6);
    EXPECT_TRUE(chat->isOpen());

    // Forgets the first request, so the check after the second opening sees only new ones.
    sent.clear();
    chat->CloseUI();
    advance(0.6);
    chat->OpenFromTable();
    EXPECT_TRUE(sentWith("chatHistory").empty()) << "this table's history is here";
    advance(0.1);
    EXPECT_TRUE(chat->isOpen());
}

// The bubble's life depends on the text's length: 70 characters give 70 / 20 = 3 whole steps plus
// 2, so 5 s.
TEST_F(ChatTest, RowsAndBubblesAreSizedByTheTextAndBubblesLeaveInTime) {
    const std::string seventy(70, 'x');
    reply("sendMsg", line("9", "w", seventy));
    auto b = bubbles();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_FLOAT_EQ(b[0]->size().y, 85);
    EXPECT_FLOAT_EQ(b[0]->size().x, 200);
    EXPECT_EQ(b[0]->localPosition().x, 450);
    chat->InitUI();
    advance(0.6);
    auto rows = chat->infinityScroll->visibleCells();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FLOAT_EQ(rows[0]->size().y, 85);
    // With the 0.6 s above this makes 4.8 s, just inside the bubble's life; the next step reaches
    // 5.1 s.
    advance(4.2);
    EXPECT_EQ(bubbles().size(), 1u);
    advance(0.3);
    EXPECT_TRUE(bubbles().empty()) << "gone after 70 div 20 + 2 = 5 s";
}

TEST_F(ChatTest, RowsShowTimeAndWriterLiterallyAndSendJoinsLines) {
    reply("sendMsg", line("1", "me", "<color=red>hi</color>"));
    reply("sendMsg", line("2", "w", "yo"));
    chat->InitUI();
    advance(0.6);
    auto rows = chat->infinityScroll->visibleCells();
    ASSERT_EQ(rows.size(), 2u);
    auto own = std::static_pointer_cast<ChatCell>(rows[0]);
    // The expected text comes from the same conversion to local time, so the test holds in any
    // time zone.
    const std::string when = ChatCellDetail::LocalTimeText(system_clock::from_time_t(1709622489));
    // In the panel the player's own lines use form 1 and other people's form 0; bubbles choose by
    // seat instead, so the indices differ from those in the history test.
    EXPECT_EQ(own->cellArr[1].cellNameTxt->text(), when + "  You");
    EXPECT_EQ(own->cellArr[1].cellTxt->plainText(), "<color=red>hi</color>");
    EXPECT_EQ(std::static_pointer_cast<ChatCell>(rows[1])->cellArr[0].cellNameTxt->text(), when + "  Walter");

    // A line break in the field becomes a space, so the text goes out as one message.
    chat->chatInputField->setText("good\nluck");
    chat->OnUIBtnClick("send");
    ASSERT_EQ(sentWith("sendMsg").size(), 1u);
    EXPECT_EQ(sentWith("sendMsg")[0], (json{{"msg", "good luck"}}));
    EXPECT_EQ(chat->chatInputField->text(), "");
    EXPECT_EQ(chat->chatList.size(), 2u) << "a line shows when the server sends it back";
}

// Enter acts on the active field, so the field is activated before any key is pressed.
TEST_F(ChatTest, EnterSendsEachLineAsItsOwnMessage) {
    chat->InitUI();
    advance(0.6);
    chat->chatInputField->activate();
    scene->keyDown(engine::Key::Enter);
    EXPECT_TRUE(sentWith("sendMsg").empty()) << "nothing typed, nothing sent";
    scene->textInput("Hello everyone!");
    scene->keyDown(engine::Key::Enter);
    ASSERT_EQ(sentWith("sendMsg").size(), 1u);
    EXPECT_EQ(sentWith("sendMsg")[0], (json{{"msg", "Hello everyone!"}}));
    EXPECT_EQ(chat->chatInputField->text(), "") << "the next line starts on an empty field";
}

TEST_F(ChatTest, ButtonsWaitForTheOpeningToEnd) {
    chat->InitUI();
    chat->chatInputField->setText("early");
    // The press is ignored and not queued: the text stays in the field, and only the press after
    // the opening sends it.
    chat->OnUIBtnClick("send");
    EXPECT_TRUE(sentWith("sendMsg").empty());
    advance(0.55);
    chat->OnUIBtnClick("send");
    EXPECT_EQ(sentWith("sendMsg").size(), 1u);
}

// Lines belong to the table they were received at. A changed table id makes the next opening drop
// them and ask again.
TEST_F(ChatTest, AnotherTablesChatIsNotCarriedOver) {
    reply("sendMsg", line("1", "w", "old table"));
    gs->table._tbid = "t2";
    chat->OpenFromTable();
    EXPECT_TRUE(chat->chatList.empty());
    EXPECT_EQ(sentWith("chatHistory").size(), 1u) << "the new table's history is asked for";
    reply("sendMsg", line("5", "w", "new table"));
    ASSERT_EQ(chat->chatList.size(), 1u);
    EXPECT_EQ(chat->chatList[0]["msg"], "new table");
}

TEST(ChatTime, TheTimeIsReadOnlyWhenItHasItsShape) {
    const auto at = ChatCellDetail::ParseTime("2024-03-05T07:08:09.000Z");
    ASSERT_TRUE(at);
    EXPECT_EQ(system_clock::to_time_t(*at), 1709622489);
    // The fraction and the closing Z may both be missing.
    EXPECT_TRUE(ChatCellDetail::ParseTime("2024-03-05T07:08:09"));
    // Covers a missing time, fields without leading zeros, a wrong separator, an impossible month,
    // day or hour, letters for digits and no separators at all. The last two are well formed but
    // lie outside the years a 64-bit nanosecond clock can hold, about 1677 to 2262.
    for (const char* bad : {"", "2024-03-05", "2024-3-5T7:8:9.000Z", "2024-03-05 07:08:09", "2024-13-05T07:08:09Z",
                            "2024-02-30T07:08:09Z", "2024-03-05T25:08:09Z", "abcd-ef-ghTij:kl:mn", "20240305T070809Z",
                            "3595-12-24T18:30:00Z", "1600-01-01T00:00:00Z"})
        EXPECT_FALSE(ChatCellDetail::ParseTime(bad)) << bad;
    const auto before = system_clock::now();
    // Only the time is given, and it is in another form, so the text and the name fall back to
    // their defaults as well.
    const ChatCellDetail d = ChatCellDetail::From({{"time", "05/03/2024 07:08"}});
    EXPECT_GE(d.time, before - seconds(1)) << "a malformed time is now";
    EXPECT_EQ(d.msg, "hello");
    EXPECT_EQ(d.userName, "you");
}

}  // namespace
