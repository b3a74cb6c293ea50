// tonk-server speaking TLS itself (https:// and wss://) with a self-signed certificate made for the
// run, against our own socket.io client and HTTP GET: trusted only through the authority file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/main_queue.h"
#include "net/http_get.h"
#include "protocol/cipher.h"
#include "server/server_app.h"
#include "tests/server/server_process.h"
#include "tests/server/socket_player.h"
#include "tests/server/temp_dir.h"
#include "tests/support/test_cert.h"

namespace server {
namespace {

using nlohmann::json;

// Runs the server with a certificate made for the run and dials it with the project's own clients,
// checking which connections open, how the others fail and what the server says when its
// certificate or key cannot be used. The fixture supplies certificates, a temporary directory and
// a main queue. Apart from the two tests of failing starts and of the separate server program,
// tests call startServer, which replaces the running server and returns the port to dial. Socket
// results arrive through the shared queue, so waiting for one means pumping it.
std::string contents(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TlsTest : public testing::Test {
protected:
    // A fatal assertion in SetUp makes gtest skip the test body, so no test runs on certificate
    // files that were not made.
    void SetUp() override { ASSERT_TRUE(certs.made()) << "the openssl tool could not make the certificates"; }

    // Certificate and key are set together or both left empty. Port 0 lets the system choose a
    // free port, so tests must dial the port startServer returns.
    ServerSettings settingsServing(const std::string& cert) {
        ServerSettings s;
        s.port = 0;
        s.EncKeyString = "qQELgB2LnBUZ5acWJ3NU4VJXGM8tZaNP";
        s.EncIvString = "NAMiiwF9wqgQsSH0";
        s.config = {{"AV", "0"}, {"IV", "0"}};
        if (!cert.empty()) {
            s.tlsCert = certs.pem(cert);
            s.tlsKey = certs.key(cert);
        }
        return s;
    }
    // A server on its own database, serving TLS with that certificate ("" for none).
    uint16_t startServer(const std::string& cert) {
        settings = settingsServing(cert);
        // The old server is destroyed before its successor is built. Assigning alone would
        // construct the new one first, and two servers in a row with the same certificate name use
        // the same database file.
        app.reset();
        app = std::make_unique<ServerApp>(settings, dir.file("players-" + cert + ".db"));
        return app->start();
    }
    // EIO=4 names the Engine.IO protocol revision, and transport=websocket opens the WebSocket at
    // once instead of starting with long polling.
    static std::string socketAddress(const std::string& scheme, const std::string& host, uint16_t port) {
        return scheme + "://" + host + ":" + std::to_string(port) + "/socket.io/?EIO=4&transport=websocket";
    }
    transport::HttpResponse get(const std::string& url, const std::string& caFile) {
        transport::HttpRequest request;
        request.url = url;
        request.caFile = caFile;
        // Bounds the whole request, so a port that never answers, as may happen when the schemes
        // do not match, ends as a failed response instead of hanging the test.
        request.totalTimeout = std::chrono::milliseconds(5000);
        return transport::httpGet(request);
    }

    transport::test::TestCerts certs;
    // Declared before app, and members are destroyed in reverse order: the server is gone before
    // the directory holding its database is removed.
    test::TempDir dir;
    ServerSettings settings;
    std::unique_ptr<ServerApp> app;
    // Players are locals of the test bodies, so they are destroyed before the queue they were
    // given.
    engine::MainQueue queue;
};

TEST_F(TlsTest, OurClientLogsInOverWssOnlyWhenItTrustsTheCertificate) {
    struct Case {
        std::string served;   // the server's certificate
        std::string trusted;  // the client's caFile ("" for none: the system store only)
        std::string host;     // the name or address dialled
        bool logsIn;
    };
    const Case cases[] = {
        {"good", "", "127.0.0.1", false},        // self-signed, unknown to the system store
        {"good", "good", "127.0.0.1", true},     // the address is in the certificate
        {"good", "good", "localhost", true},     // so is the name
        {"good", "other", "127.0.0.1", false},   // another authority
        {"other", "other", "127.0.0.1", false},  // trusted, but made out to other.invalid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.served + " trusted by " + (c.trusted.empty() ? "nobody" : c.trusted) + " at " + c.host);
        const uint16_t port = startServer(c.served);
        transport::SocketOptions options;
        // With no trusted name the option keeps its default, which is the case of a client that
        // has just the system store.
        if (!c.trusted.empty()) options.caFile = certs.pem(c.trusted);
        test::SocketPlayer player(queue, socketAddress("wss", c.host, port), options);
        if (c.logsIn) {
            ASSERT_TRUE(player.opened) << player.error;
            EXPECT_FALSE(player.login("fb-tls", "Tia").empty());
            ASSERT_TRUE(player.client().emit("hb", json::object()));
            // The login alone would not show that the connection stays usable. One hb was sent, so
            // the wait ends when the player has counted exactly one.
            EXPECT_TRUE(test::pumpUntil(queue, [&] { return player.heartbeats == 1; }));
        } else {
            EXPECT_FALSE(player.opened);
            EXPECT_TRUE(player.closed);
            // This is OpenSSL's wording for a failed verification. Matching it tells a rejected
            // certificate from a refused or dropped connection, and it covers the wrong host name
            // as well as the unknown authority.
            EXPECT_NE(player.error.find("certificate verify failed"), std::string::npos) << player.error;
            EXPECT_FALSE(player.client().isConnected());
            // The refusal cost the server nothing: a trusting client is served right after.
            transport::SocketOptions trusting;
            trusting.caFile = certs.pem(c.served);
            test::SocketPlayer next(queue, socketAddress("wss", "127.0.0.1", port), trusting);
            // Rows serving "good" expect this client to get in. The "other" row expects it to fail
            // again, because trusting that authority does not make the certificate valid for the
            // address dialled.
            EXPECT_EQ(next.opened, c.served == "good") << next.error;
        }
    }
}

TEST_F(TlsTest, HttpsServesTheDocumentAndThePlainSchemesFailCleanly) {
    const uint16_t port = startServer("good");
    const std::string base = "127.0.0.1:" + std::to_string(port);

    transport::HttpResponse trusted = get("https://" + base + "/config", certs.pem("good"));
    ASSERT_TRUE(trusted.ok()) << trusted.status << " " << trusted.error;
    // The document's body is encrypted, so it is opened with the same key and IV the fixture gave
    // the server.
    auto plain = transport::aesDecrypt(trusted.body, settings.EncKeyString, settings.EncIvString);
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(json::parse(plain.value())["proto"], "https") << "clients are sent to wss://";
    EXPECT_EQ(get("https://" + base + "/", certs.pem("good")).body, "tonk-server\n");

    transport::HttpResponse untrusted = get("https://" + base + "/config", "");
    EXPECT_FALSE(untrusted.ok());
    EXPECT_NE(untrusted.error.find("certificate"), std::string::npos) << untrusted.error;
    // The failed verification must leave no part of the document in the response.
    EXPECT_TRUE(untrusted.body.empty());

    // Plain HTTP and ws:// on the TLS port get no answer, and the port serves on.
    EXPECT_FALSE(get("http://" + base + "/config", "").ok());
    test::SocketPlayer cleartext(queue, socketAddress("ws", "127.0.0.1", port));
    EXPECT_FALSE(cleartext.opened);
    // A reason must be present: opened being false alone would also fit a connection still being
    // tried.
    EXPECT_FALSE(cleartext.error.empty());
    EXPECT_TRUE(get("https://" + base + "/config", certs.pem("good")).ok());
}

TEST_F(TlsTest, WithoutACertificateThePortStaysPlain) {
    const uint16_t port = startServer("");
    test::SocketPlayer player(queue, socketAddress("ws", "127.0.0.1", port));
    ASSERT_TRUE(player.opened) << player.error;
    EXPECT_FALSE(player.login("fb-plain", "Pia").empty());
    transport::HttpResponse document = get("http://127.0.0.1:" + std::to_string(port) + "/config", "");
    ASSERT_TRUE(document.ok()) << document.error;
    auto plain = transport::aesDecrypt(document.body, settings.EncKeyString, settings.EncIvString);
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(json::parse(plain.value())["proto"], "http");
    // The reverse mismatch: a TLS request to a plain port has to fail even though its authority
    // file is a good one.
    EXPECT_FALSE(get("https://127.0.0.1:" + std::to_string(port) + "/config", certs.pem("good")).ok());
}

// The client reads its authorities when it first dials wss://: an unreadable authority file is
// reported there, and a client that only dials ws:// never needs it.
TEST_F(TlsTest, AnUnreadableAuthorityFileFailsTheWssConnectOnly) {
    transport::SocketOptions options;
    // Nothing creates this file, so loading it fails. The same options then serve both
    // connections, leaving the scheme and the server's certificate as the differences.
    options.caFile = dir.file("no-such-authority.pem");
    const uint16_t plainPort = startServer("");
    test::SocketPlayer plain(queue, socketAddress("ws", "127.0.0.1", plainPort), options);
    EXPECT_TRUE(plain.opened) << plain.error;
    // This destroys the plain server while the first player still exists, which is why that
    // player's result is checked beforehand.
    const uint16_t tlsPort = startServer("good");
    test::SocketPlayer secure(queue, socketAddress("wss", "127.0.0.1", tlsPort), options);
    EXPECT_FALSE(secure.opened);
    EXPECT_NE(secure.error.find("cannot load the authority file " + options.caFile), std::string::npos) << secure.error;
}

TEST_F(TlsTest, AnUnusableCertificateOrKeyStopsTheStartNamingTheFile) {
    const std::string locked = dir.file("locked.key");
    // Writes the good key again, encrypted under a pass phrase, for the row where the key file is
    // readable but locked. A non-zero exit status stops the test before that row could fail for
    // another reason.
    const std::string lock =
        "openssl pkey -in " + certs.key("good") + " -aes128 -passout pass:s3cret -out " + locked + " 2>/dev/null";
    ASSERT_EQ(std::system(lock.c_str()), 0);
    struct Case {
        std::string cert;
        std::string key;
        std::string says;
    };
    // The rows go from unreadable paths through a missing half of the pair to files with the wrong
    // content, ending with a valid key that belongs to another certificate.
    const Case cases[] = {
        {dir.file("missing.pem"), certs.key("good"), "cannot read the TLS certificate file " + dir.file("missing.pem")},
        {certs.pem("good"), dir.file("missing.key"), "cannot read the TLS key file " + dir.file("missing.key")},
        {dir.file(""), certs.key("good"), "cannot read the TLS certificate file"},  // a folder
        {certs.pem("good"), "", "a TLS certificate needs its key"},
        {"", certs.key("good"), "a TLS key needs its certificate"},
        {certs.key("good"), certs.key("good"), "holds no usable certificate"},
        {certs.pem("good"), certs.pem("good"), "holds no usable private key"},
        {certs.pem("good"), locked, "is protected by a pass phrase"},
        {certs.pem("good"), certs.key("other"), "does not belong to the certificate"},
    };
    const std::string keyText = contents(certs.key("good"));
    // An unreadable file would give an empty text here, and substr(28, 40) below throws when the
    // text is shorter than 28 characters.
    ASSERT_FALSE(keyText.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cert + " with " + c.key);
        // Starts from settings without TLS, so that a row with an empty certificate or key really
        // leaves that half unset.
        ServerSettings s = settingsServing("");
        s.tlsCert = c.cert;
        s.tlsKey = c.key;
        // Built outside the try block: the error has to come from start(), not from the
        // constructor.
        ServerApp failing(s, dir.file("players.db"));
        try {
            failing.start();
            // Records the failure without leaving the loop, so the remaining rows are still tried.
            ADD_FAILURE() << "started";
        } catch (const std::runtime_error& e) {
            const std::string said = e.what();
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
            // The message may name the file but must not quote it. The label is searched for, and
            // then 40 characters from inside the good key's file.
            EXPECT_EQ(said.find("PRIVATE KEY"), std::string::npos) << said;
            EXPECT_EQ(said.find(keyText.substr(28, 40)), std::string::npos) << "none of the key is shown";
        }
    }
}

TEST_F(TlsTest, TheServerProgramTakesTheCertificateOnItsCommandLine) {
    const std::string db = dir.file("process.db");
    {
        // The inner block ends this process object before the second one is started on the same
        // database.
        test::ServerProcess served(
            {"--db", db, "--port", "0", "--tls-cert", certs.pem("good"), "--tls-key", certs.key("good")},
            dir.file("served.log"));
        ASSERT_TRUE(served.started()) << served.log();
        EXPECT_NE(served.log().find("listening on https://127.0.0.1:"), std::string::npos) << served.log();
        transport::SocketOptions options;
        options.caFile = certs.pem("good");
        test::SocketPlayer player(queue, socketAddress("wss", "127.0.0.1", served.port()), options);
        ASSERT_TRUE(player.opened) << player.error;
        EXPECT_FALSE(player.login("fb-proc", "Pro").empty());
        // Given no authority file, this client rejects the self-signed certificate, which produces
        // the handshake failure looked for in the log.
        test::SocketPlayer refused(queue, socketAddress("wss", "127.0.0.1", served.port()));
        EXPECT_FALSE(refused.opened);
        // The log is written by another process and may lag behind the client's own error, so it
        // is polled instead of read once.
        EXPECT_TRUE(test::pumpUntil(queue, [&] {
            return served.log().find("TLS handshake with 127.0.0.1:") != std::string::npos;
        })) << served.log();
    }
    test::ServerProcess missing(
        {"--db", db, "--port", "0", "--tls-cert", dir.file("none.pem"), "--tls-key", certs.key("good")},
        dir.file("missing.log"));
    EXPECT_FALSE(missing.started());
    EXPECT_NE(missing.log().find("tonk-server: cannot read the TLS certificate file " + dir.file("none.pem")),
              std::string::npos)
        << missing.log();
}

}  // namespace
}  // namespace server
