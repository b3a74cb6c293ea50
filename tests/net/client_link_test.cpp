/*
 * Checks that one call turns a settings object into the GS node and the socket handler, and that
 * settings it cannot use still give GS along with an error text. The settings helper builds a
 * complete set, in which the tests change single keys. A fake socket takes the place of the
 * network.
 */
#include "net/client_link.h"

#include <gtest/gtest.h>

#include "net/socket_handler.h"
#include "tests/net/fake_socket.h"
#include "tests/state/gs_world.h"

namespace {

using nlohmann::json;

class ClientLinkTest : public ::testing::Test, public statetest::GsWorld {
protected:
    // The destructor body runs before the members go, so the scene is released while sock still
    // exists.
    ~ClientLinkTest() override { scene.reset(); }
    json settings() const {
        return {{"isEncrypt", true},
                {"chooseServer", {"http://127.0.0.1:47600/config", "", ""}},
                {"EncKeyString", statetest::kKey},
                {"EncIvString", statetest::kIv},
                {"_internetCheckUrl", "http://127.0.0.1:47600/"},
                {"androidAppLink", "https://store.test/app"}};
    }
    nettest::FakeSocket::Shared sock;
};

TEST_F(ClientLinkTest, UsableSettingsMakeBoth) {
    auto link = net::buildClientLink(*scene->root(), settings(), std::make_unique<nettest::FakeSocket>(sock));
    ASSERT_TRUE(link.gs);
    ASSERT_TRUE(link.socketHandler);
    EXPECT_TRUE(link.error.empty());
    EXPECT_EQ(GS::Inst, link.gs.get());
    EXPECT_EQ(SocketHandler::Inst, link.socketHandler.get());
    EXPECT_EQ(link.gs->deployment.EncKeyString, statetest::kKey);
    EXPECT_EQ(link.gs->deployment._internetCheckUrl, "http://127.0.0.1:47600/");
    EXPECT_TRUE(link.socketHandler->isEncrypt);
    EXPECT_EQ(link.socketHandler->chooseServer[0], "http://127.0.0.1:47600/config");
}

TEST_F(ClientLinkTest, TheAuthorityFileReachesTheHttpGetsAndTheSocketOptions) {
    json s = settings();
    EXPECT_EQ(net::socketOptions(s).caFile, "") << "the system's store only";
    s["caFile"] = "/etc/tonk/authority.pem";
    EXPECT_EQ(net::socketOptions(s).caFile, "/etc/tonk/authority.pem");
    auto link = net::buildClientLink(*scene->root(), s, std::make_unique<nettest::FakeSocket>(sock));
    ASSERT_TRUE(link.socketHandler) << link.error;
    EXPECT_EQ(link.gs->deployment.caFile, "/etc/tonk/authority.pem");
    // One bad key makes the whole object unusable: caFile is still there, but the options come
    // back without it.
    s["EncIvString"] = "short";
    EXPECT_EQ(net::socketOptions(s).caFile, "") << "unusable settings give nothing of theirs";
}

TEST_F(ClientLinkTest, BrokenSettingsMakeGsOnly) {
    json s = settings();
    s["EncIvString"] = "short";
    auto link = net::buildClientLink(*scene->root(), s, std::make_unique<nettest::FakeSocket>(sock));
    ASSERT_TRUE(link.gs);
    EXPECT_FALSE(link.socketHandler);
    // The error has to name the key at fault, so that whoever reads it knows which setting to
    // correct.
    EXPECT_NE(link.error.find("EncIvString"), std::string::npos);
    EXPECT_TRUE(logged("the game will not connect"));
}

}  // namespace
