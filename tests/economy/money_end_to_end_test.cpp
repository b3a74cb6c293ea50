// Deposit, withdrawal and diamonds into chips from the whole client (headless, taps and typing)
// to tonk-server on loopback: a chips table too dear for the wallet opens the chip store, the
// conversion from there, then a deposit and a withdrawal. The server's SQLite file is read back:
// the requests wait for the operator under the logged-in player, chips are held back and
// converted, and every movement reaches the client's header through "UC".
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "economy/chip_store_ui.h"
#include "economy/convert_ui.h"
#include "engine/preferences.h"
#include "engine/ui/slider.h"
#include "lobby/dashboard_ui.h"
#include "net/dispatcher.h"
#include "screens/alert_ui.h"
#include "server/store/database.h"
#include "state/gs.h"
#include "tests/server/local_server.h"
#include "tests/support/headless_app.h"

namespace {

using nlohmann::json;

class MoneyEndToEndTest : public testing::Test {
protected:
    MoneyEndToEndTest()
        : server([](server::ServerSettings& s) { s.economy.spinPrizes.clear(); }),  // no daily wheel over the dashboard
          newChips(server.settings().newPlayerChips),
          newDiamonds(server.settings().newPlayerDiamonds) {
        support::HeadlessApp::Options o = server.clientOptions();
        o.settings["isDirect"] = false;
        client = std::make_unique<support::HeadlessApp>(std::move(o));
        Dispatcher::Inst->subscribe(
            "UC", *GS::Inst, [this](const Reply& r) { heard.push_back(r.en); }, Dispatcher::Replies::All);
    }
    ~MoneyEndToEndTest() override { client.reset(); }

    // Frames of the client with real time between them for the network and the server.
    bool runUntil(const std::function<bool()>& done, double seconds = 15) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            client->frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        return done();
    }
    bool tapWhenShown(const std::string& name) {
        if (!runUntil([&] { return client->isVisible(name); }, 5)) return false;
        runUntil([] { return false; }, 0.6);  // past the opening animation
        return client->tap(name);
    }
    // Taps an entry field inside a form and types into it.
    bool fill(const std::string& form, const std::string& field, const std::string& text) {
        auto f = client->find(form);
        auto node = f ? f->findDescendant(field) : nullptr;
        if (!node) return false;
        client->tap(client->screenCentre(*node));
        client->type(text);
        return true;
    }
    std::string header(const char* name) const {
        auto t = client->find<engine::Text>(name);
        return t ? t->text() : "<no " + std::string(name) + ">";
    }
    std::shared_ptr<AlertUI> lastAlert() const {
        std::shared_ptr<AlertUI> last;
        if (DashboardUI::Inst)
            for (const auto& c : DashboardUI::Inst->children())
                if (auto a = std::dynamic_pointer_cast<AlertUI>(c)) last = a;
        return last;
    }
    std::string alertText() const {
        auto a = lastAlert();
        return a ? a->Msg.lock()->text() : "";
    }
    // Heard "UC" since the mark.
    bool heardChipsSince(size_t mark) const {
        return std::find(heard.begin() + static_cast<long>(mark), heard.end(), "UC") != heard.end();
    }
    // The server's file, read through a connection of the test's own.
    struct Row {
        std::string player, kind, method, code, address, status;
        int64_t amount = 0;
    };
    std::vector<Row> paymentRequests() {
        server::store::Database db(server.databasePath());
        server::store::Statement q = db.prepare(
            "SELECT player_id, kind, method, code, address, status, amount FROM payment_requests ORDER BY id");
        std::vector<Row> rows;
        while (q.step())
            rows.push_back({q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5), q.integer(6)});
        return rows;
    }
    std::pair<int64_t, int64_t> walletOnDisk(const std::string& id) {
        server::store::Database db(server.databasePath());
        server::store::Statement q = db.prepare("SELECT chips, diamonds FROM players WHERE id = ?1");
        q.bind(1, id);
        return q.step() ? std::pair{q.integer(0), q.integer(1)} : std::pair<int64_t, int64_t>{-1, -1};
    }

    server::test::LocalServer server;
    const int64_t newChips, newDiamonds;
    std::unique_ptr<support::HeadlessApp> client;
    std::vector<std::string> heard;  // every "UC" the server sent
};

TEST_F(MoneyEndToEndTest, ConversionDepositAndWithdrawalReachTheServerAndTheWallet) {
    auto& prefs = engine::Preferences::instance();
    prefs.setString("_un", "Ann");
    prefs.setString("_email", "ann@example.com");
    prefs.setString("_fid", "fb-ann-money");
    GS::Inst->player.session = GameSession::FB;
    ASSERT_TRUE(runUntil([] { return GS::Inst->player.currentState == UIState::Dashboard; }, 30));
    const std::string ann = GS::Inst->player.myProfile._id;
    ASSERT_FALSE(ann.empty());
    ASSERT_GE(newDiamonds, 5) << "enough diamonds to convert";

    // A chips table dearer than the wallet: the refusal stands over the chip store.
    GS::Inst->SocketHandler_OnSocketEmit("STAJ", {{"bv", newChips + 1},
                                                  {"ms", 2},
                                                  {"mode", "normal"},
                                                  {"manaa", 51},
                                                  {"gameType", "chipsPlay"},
                                                  {"isdrink", 0}});
    ASSERT_TRUE(runUntil([&] { return ChipStoreUI::Inst && lastAlert(); }));
    EXPECT_NE(alertText().find("chips to sit at this table"), std::string::npos) << alertText();
    const auto& siblings = DashboardUI::Inst->children();
    auto at = [&](const engine::Node* n) {
        return std::find_if(siblings.begin(), siblings.end(), [n](const auto& c) { return c.get() == n; });
    };
    EXPECT_LT(at(ChipStoreUI::Inst), at(lastAlert().get())) << "the alert is over the store";
    runUntil([] { return false; }, 0.8);
    lastAlert()->OnAlertBtnClick("close");
    ASSERT_TRUE(runUntil([&] { return !lastAlert(); }, 3));

    // From the store: three diamonds into chips at the server's rate.
    ASSERT_TRUE(tapWhenShown("ConvertBtn"));
    ASSERT_TRUE(runUntil([] { return ConvertUI::Inst != nullptr; }, 3));
    runUntil([] { return false; }, 0.6);
    ConvertUI::Inst->_convertSlider.lock()->setValue(3);
    size_t mark = heard.size();
    ASSERT_TRUE(client->tap("YesBtn"));
    ASSERT_TRUE(runUntil([&] { return ConvertUI::Inst == nullptr && heardChipsSince(mark); }));
    const int64_t converted = newChips + 300;
    EXPECT_EQ(walletOnDisk(ann), (std::pair<int64_t, int64_t>{converted, newDiamonds - 3}));
    EXPECT_EQ(header("UserChip"), FormatNumber(converted));
    EXPECT_EQ(header("UserDiamond"), std::to_string(newDiamonds - 3));
    runUntil([] { return false; }, 0.6);
    if (auto a = lastAlert()) a->OnAlertBtnClick("close");  // the conversion's message
    ASSERT_TRUE(runUntil([&] { return !lastAlert(); }, 3));
    ChipStoreUI::Inst->OnUIBtnClick("close");
    ASSERT_TRUE(runUntil([] { return ChipStoreUI::Inst == nullptr; }, 3));

    // A deposit by mobile money: stored for the operator, nothing credited before it is paid.
    ASSERT_TRUE(tapWhenShown("DashboardUI/UI/Menu/depositBtn"));
    ASSERT_TRUE(runUntil([&] { return client->isVisible("DepositPopup"); }, 3));
    runUntil([] { return false; }, 0.6);
    ASSERT_TRUE(fill("DepositPopup", "Code", "QX81K"));
    ASSERT_TRUE(fill("DepositPopup", "DepositeAmount", "500"));
    ASSERT_TRUE(client->tap("SubmitBtn"));
    ASSERT_TRUE(runUntil([&] { return alertText().find("deposit request #1") != std::string::npos; })) << alertText();
    EXPECT_EQ(lastAlert()->Title.lock()->text(), "Deposit");
    ASSERT_EQ(paymentRequests().size(), 1u);
    const Row deposit = paymentRequests()[0];
    EXPECT_EQ(deposit.player, ann);
    EXPECT_EQ(deposit.kind, "deposit");
    EXPECT_EQ(deposit.method, "mobile");
    EXPECT_EQ(deposit.code, "QX81K");
    EXPECT_EQ(deposit.amount, 500);
    EXPECT_EQ(deposit.status, "pending");
    EXPECT_EQ(walletOnDisk(ann).first, converted);
    runUntil([] { return false; }, 0.6);
    lastAlert()->OnAlertBtnClick("close");
    ASSERT_TRUE(runUntil([&] { return !lastAlert() && !client->find("DepositPopup"); }, 3));

    // A withdrawal: the chips are held back at once and the header follows the server.
    ASSERT_TRUE(tapWhenShown("DashboardUI/UI/Menu/withdrawBtn"));
    ASSERT_TRUE(runUntil([&] { return client->isVisible("WithdrawPopup"); }, 3));
    runUntil([] { return false; }, 0.6);
    ASSERT_TRUE(fill("WithdrawPopup", "MobileNumber", "+254 700 333444"));
    ASSERT_TRUE(fill("WithdrawPopup", "DepositeAmount", "1200"));
    mark = heard.size();
    ASSERT_TRUE(client->tap("SubmitBtn"));
    ASSERT_TRUE(runUntil([&] { return heardChipsSince(mark) && lastAlert(); }));
    EXPECT_NE(alertText().find("withdrawal request #2"), std::string::npos) << alertText();
    ASSERT_EQ(paymentRequests().size(), 2u);
    const Row withdrawal = paymentRequests()[1];
    EXPECT_EQ(withdrawal.player, ann);
    EXPECT_EQ(withdrawal.kind, "withdraw");
    EXPECT_EQ(withdrawal.address, "+254700333444");
    EXPECT_EQ(withdrawal.amount, 1200);
    EXPECT_EQ(walletOnDisk(ann).first, converted - 1200);
    EXPECT_EQ(header("UserChip"), FormatNumber(converted - 1200));
}

}  // namespace
