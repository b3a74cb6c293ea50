// tonk-server's /play/ site on loopback, serving a folder of files the test writes: content
// types, gzip, revalidation, the page's policy, HEAD, requests aimed outside the folder, and
// the same files over https.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "net/http_get.h"
#include "server/server_app.h"
#include "server/web/gzip.h"
#include "server/web/web_files.h"
#include "tests/server/raw_http.h"
#include "tests/server/temp_dir.h"
#include "tests/support/test_cert.h"

namespace server {
namespace {

namespace fs = std::filesystem;
using test::rawGet;
using test::rawHttp;
using test::RawHttpReply;

// Kept apart from kPage so that the policy test can hash exactly the bytes that stand between the
// script tags. A browser compares such a hash byte for byte, so one added space in only one of the
// two places would stop the match. The style text has no constant of its own: the policy test
// repeats "body{margin:0}", and both must change together.
const std::string kInlineScript = "var Module = {canvas: document.getElementById('canvas')};";
const std::string kPage = "<!doctype html><html><head><style>body{margin:0}</style></head><body><script>" +
                          kInlineScript + "</script><script async src=\"tonk-client.js\"></script></body></html>";
// Long and repetitive, so gzip makes it much smaller.
std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}
// 25 characters 400 times over, 10,000 bytes: room enough for the size comparison in the gzip test
// to be clear.
const std::string kScript = repeated("function f(){return 42;}\n", 400);
const std::string kWasm = "\0asm\1\0\0\0" + repeated(std::string("\0\1\2\3", 4), 500);

// Makes the missing parent folders first, so a test can name a nested file straight away. Binary
// mode keeps line ends and zero bytes as given, which the tests need because they compare whole
// bodies.
void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Unpacks in a single inflate call into a fixed 1 MiB buffer, so every expected body must fit in
// that. A stream that is cut short, damaged or larger never reaches Z_STREAM_END and gives the
// error text instead, which then fails the caller's comparison with the plain body.
std::string gunzip(const std::string& bytes) {
    z_stream stream{};
    // 15 is the largest window (32 KiB) and the added 16 makes zlib accept the gzip wrapper only,
    // so a raw or zlib-wrapped deflate body fails here too.
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return "";
    std::string out(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    // Cuts the buffer down to what was really written; without this the comparison would see the
    // zero padding up to 1 MiB.
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : "not a whole gzip stream";
}

// Builds the source expression a Content-Security-Policy uses to allow one inline block: the
// base64 of the text's SHA-256, in single quotes. The quotes are part of the syntax.
std::string sha256Source(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    // 32 digest bytes become 44 base64 characters and a terminating zero, so 64 is enough; the
    // terminator is what lets the array be read as a C string below.
    unsigned char encoded[64] = {};
    EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
    return "'sha256-" + std::string(reinterpret_cast<char*>(encoded)) + "'";
}

class PlaySiteTest : public testing::Test {
protected:
    // Lays out the site before any server exists, so each test can still add or change files and
    // then call start(). The site is a subfolder of the temporary directory, which leaves room
    // beside it for a file that must never be served.
    void SetUp() override {
        site = fs::path(dir.path()) / "site";
        write(site / "tonk-client.html", kPage);
        write(site / "index.html", "the other page");
        write(site / "tonk-client.js", kScript);
        write(site / "tonk-client.wasm", kWasm);
        write(site / "tonk-client.data", repeated("card faces ", 300));
        write(site / "style.css", repeated("body { color: black; }\n", 50));
        write(site / "manifest.json", repeated("{\"a\": 1}", 50));
        write(site / "logo.png", "\x89PNG\r\n\x1a\n" + repeated("pixels", 100));
        write(site / "notes.bin", "raw");
        write(site / "sub" / "index.html", "the sub page");
        write(site / "assets" / "card.png", "\x89PNG\r\n\x1a\n");
        write(site / ".hidden", "not for the web");
        fs::create_directories(site / "empty");
        write(fs::path(dir.path()) / "secret.txt", "outside the folder");
        // Three links for the outside-the-folder test: one to a file beside the site, one to the
        // directory that holds the site (so linked-dir/secret.txt names that same file), and one
        // that stays inside and must keep working.
        fs::create_symlink(fs::path(dir.path()) / "secret.txt", site / "outside-link");
        fs::create_symlink(dir.path(), site / "linked-dir");
        fs::create_symlink(site / "tonk-client.js", site / "inside-link.js");
    }
    // Starts a server on a port the system picks and returns that port. An empty webRoot means no
    // site; an empty cert means plain HTTP, otherwise the name selects a certificate and key from
    // certs. The new app is constructed before an old one in the member is destroyed, so a test
    // that restarts must reset app first.
    uint16_t start(const std::string& webRoot, const std::string& cert = "") {
        ServerSettings s;
        s.port = 0;
        s.EncKeyString = "qQELgB2LnBUZ5acWJ3NU4VJXGM8tZaNP";
        s.EncIvString = "NAMiiwF9wqgQsSH0";
        s.config = {{"AV", "0"}, {"IV", "0"}};
        s.webRoot = webRoot;
        if (!cert.empty()) {
            s.tlsCert = certs.pem(cert);
            s.tlsKey = certs.key(cert);
        }
        app = std::make_unique<ServerApp>(s, dir.file("players.db"));
        port = app->start();
        return port;
    }

    // Declared before app, so it is destroyed after it: the server is gone before the directory
    // with its database and site goes.
    test::TempDir dir;
    fs::path site;
    std::unique_ptr<ServerApp> app;
    uint16_t port = 0;
    transport::test::TestCerts certs;
};

TEST_F(PlaySiteTest, EachFileHasItsContentType) {
    start(site.string());
    const std::pair<const char*, const char*> cases[] = {
        {"/play/tonk-client.html", "text/html; charset=utf-8"},
        {"/play/tonk-client.js", "text/javascript; charset=utf-8"},
        {"/play/tonk-client.wasm", "application/wasm"},
        {"/play/tonk-client.data", "application/octet-stream"},
        {"/play/style.css", "text/css; charset=utf-8"},
        {"/play/manifest.json", "application/json"},
        {"/play/logo.png", "image/png"},
        {"/play/assets/card.png", "image/png"},
        {"/play/notes.bin", "application/octet-stream"},  // unknown: never guessed as something runnable
    };
    for (const auto& [target, type] : cases) {
        const RawHttpReply reply = rawGet(port, target);
        EXPECT_EQ(reply.status, 200) << target;
        EXPECT_EQ(reply.header("content-type"), type) << target;
        EXPECT_EQ(reply.header("x-content-type-options"), "nosniff") << target;
        EXPECT_EQ(reply.header("cache-control"), "no-cache") << target;
    }
    // The whole body is compared because this file holds zero bytes, which would show any place
    // that handled the content as a C string.
    EXPECT_EQ(rawGet(port, "/play/tonk-client.wasm").body, kWasm);
}

TEST_F(PlaySiteTest, GzipGoesOnlyToBrowsersThatTakeIt) {
    start(site.string());
    struct Case {
        const char* target;
        const char* acceptEncoding;
        bool gzip;
    };
    // Encoding names match in any case, "*" stands for gzip as well, and a weight of 0 is a
    // refusal, while 0.5 still counts as acceptance. The logo is mostly repeated text that would
    // shrink well, so its plain answer shows that the type decides and not the possible saving.
    const Case cases[] = {
        {"/play/tonk-client.js", "gzip, deflate, br", true},
        {"/play/tonk-client.js", "GZIP", true},
        {"/play/tonk-client.js", "*", true},
        {"/play/tonk-client.js", "br, gzip;q=0.5", true},
        {"/play/tonk-client.js", "gzip;q=0", false},
        {"/play/tonk-client.js", "deflate, br", false},
        {"/play/tonk-client.js", "", false},
        {"/play/tonk-client.wasm", "gzip", true},
        {"/play/tonk-client.data", "gzip", true},
        {"/play/", "gzip", true},
        {"/play/logo.png", "gzip", false},  // already compressed
    };
    for (const Case& c : cases) {
        // An empty string sends no Accept-Encoding line at all, which is a different request from
        // one with an empty value.
        const std::string header =
            *c.acceptEncoding ? std::string("Accept-Encoding: ") + c.acceptEncoding + "\r\n" : "";
        const RawHttpReply reply = rawGet(port, c.target, header);
        const RawHttpReply plain = rawGet(port, c.target);
        ASSERT_EQ(reply.status, 200) << c.target;
        EXPECT_EQ(reply.header("content-encoding"), c.gzip ? "gzip" : "") << c.target << " " << c.acceptEncoding;
        if (c.gzip) {
            EXPECT_LT(reply.body.size(), plain.body.size()) << c.target;
            EXPECT_EQ(gunzip(reply.body), plain.body) << c.target;
            EXPECT_EQ(reply.header("vary"), "Accept-Encoding") << c.target;
            // The two forms differ in bytes, so a shared tag would let a cache confirm one form
            // while holding the other.
            EXPECT_NE(reply.header("etag"), plain.header("etag")) << "each form has its own tag: " << c.target;
        } else {
            EXPECT_EQ(reply.body, plain.body) << c.target;
        }
    }
}

TEST_F(PlaySiteTest, AGzipFileFromTheBuildIsServedWhenItIsNotOlderThanItsOriginal) {
    // The packed text differs from tonk-client.js on purpose: only then can the test tell the
    // build's file from one the server compressed itself.
    const std::string fromBuild = web::gzipCompress("the build's own compression of " + kScript);
    write(site / "tonk-client.js.gz", fromBuild);
    write(site / "style.css.gz", web::gzipCompress("an old build's style"));
    // The .gz was written after style.css and so would count as current; moving its time an hour
    // before the original's makes it stale.
    fs::last_write_time(site / "style.css.gz", fs::last_write_time(site / "style.css") - std::chrono::hours(1));
    // Recent enough to be used, but its content is not gzip, so the time alone must not be what
    // admits it.
    write(site / "tonk-client.data.gz", repeated("not gzip at all", 10));
    start(site.string());
    const std::string gzip = "Accept-Encoding: gzip\r\n";
    // Compared without unpacking, since the build's exact bytes are expected. The two checks below
    // unpack instead: there the server must answer with its own compression of the current
    // original.
    EXPECT_EQ(rawGet(port, "/play/tonk-client.js", gzip).body, fromBuild);
    EXPECT_EQ(gunzip(rawGet(port, "/play/style.css", gzip).body), rawGet(port, "/play/style.css").body);
    EXPECT_EQ(gunzip(rawGet(port, "/play/tonk-client.data", gzip).body), rawGet(port, "/play/tonk-client.data").body);
}

TEST_F(PlaySiteTest, AMatchingETagGetsNotModified) {
    start(site.string());
    const RawHttpReply first = rawGet(port, "/play/tonk-client.js");
    const RawHttpReply zipped = rawGet(port, "/play/tonk-client.js", "Accept-Encoding: gzip\r\n");
    const std::string etag = first.header("etag");
    // A strong tag starts with the quote itself, with no W/ before it. The weak case below relies
    // on this when it puts W/ in front.
    ASSERT_EQ(etag.front(), '"');
    struct Case {
        std::string ifNoneMatch;
        std::string acceptEncoding;
        int status;
    };
    // If-None-Match may hold a list, a weak form or "*", and one match is enough for a 304. The
    // last two cases send the same gzip tag: it matches only when the request also accepts gzip,
    // because the tag is compared with the form that would be sent.
    const Case cases[] = {
        {etag, "", 304},
        {"W/" + etag, "", 304},
        {"\"something-else\", " + etag, "", 304},
        {"*", "", 304},
        {"\"something-else\"", "", 200},
        {zipped.header("etag"), "", 200},  // the gzip form's tag does not stand for the plain form
        {zipped.header("etag"), "gzip", 304},
    };
    for (const Case& c : cases) {
        std::string headers = "If-None-Match: " + c.ifNoneMatch + "\r\n";
        if (!c.acceptEncoding.empty()) headers += "Accept-Encoding: " + c.acceptEncoding + "\r\n";
        const RawHttpReply reply = rawGet(port, "/play/tonk-client.js", headers);
        EXPECT_EQ(reply.status, c.status) << c.ifNoneMatch;
        if (c.status == 304) {
            EXPECT_TRUE(reply.body.empty());
            EXPECT_FALSE(reply.header("etag").empty());
            EXPECT_EQ(reply.header("cache-control"), "no-cache");
        }
    }
    // The tag follows the content: another build's file gets another tag after a restart.
    write(site / "tonk-client.js", kScript + "// rebuilt\n");
    // The old server must be gone before start() makes another on the same database file. The new
    // one gets a new port, which the calls below read from the member.
    app.reset();
    start(site.string());
    EXPECT_NE(rawGet(port, "/play/tonk-client.js").header("etag"), etag);
    EXPECT_EQ(rawGet(port, "/play/tonk-client.js", "If-None-Match: " + etag + "\r\n").status, 200);
}

TEST_F(PlaySiteTest, ThePageMayReachOnlyItsOwnOriginAndSocket) {
    start(site.string());
    const std::string authority = "127.0.0.1:" + std::to_string(port);
    const std::string policy = rawGet(port, "/play/").header("content-security-policy");
    EXPECT_NE(policy.find("default-src 'self';"), std::string::npos) << policy;
    // 'wasm-unsafe-eval' lets the page compile WebAssembly without allowing eval of script text.
    // The page's second script is loaded by src from the same origin, so 'self' covers it and it
    // needs no hash.
    EXPECT_NE(policy.find("script-src 'self' 'wasm-unsafe-eval' " + sha256Source(kInlineScript) + ";"),
              std::string::npos)
        << "the page's own inline script runs, and only it: " << policy;
    EXPECT_NE(policy.find("style-src 'self' " + sha256Source("body{margin:0}") + ";"), std::string::npos) << policy;
    // The socket addresses are spelled out because not every browser counts a WebSocket to the
    // same host as 'self'.
    EXPECT_NE(policy.find("connect-src 'self' ws://" + authority + " wss://" + authority + ";"), std::string::npos)
        << policy;
    EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos) << policy;
    EXPECT_EQ(policy.find('*'), std::string::npos) << policy;

    // A page opened by another name for this server may reach its socket by that name too; a
    // Host that would add sources is left out.
    const auto policyFor = [&](const std::string& host) {
        // Written by hand so that the Host line can hold anything, even text that is not a valid
        // host name.
        const auto replies = rawHttp(port, "GET /play/ HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
        return replies.empty() ? std::string("no answer") : replies[0].header("content-security-policy");
    };
    EXPECT_NE(policyFor("tonk.example:8080").find("ws://tonk.example:8080 wss://tonk.example:8080"), std::string::npos);
    // Unfiltered, the semicolon in the first would end connect-src and open a directive of its
    // own, and the space in the second would add a source to the list.
    for (const std::string host : {"evil.example; script-src *", "evil.example 'unsafe-inline'"}) {
        const std::string withHost = policyFor(host);
        EXPECT_EQ(withHost.find("evil"), std::string::npos) << withHost;
        // This also catches a request that got no answer: the text "no answer" contains no "evil"
        // and would pass the check above.
        EXPECT_NE(withHost.find("connect-src 'self' ws://" + authority + " wss://" + authority + ";"),
                  std::string::npos)
            << withHost;
    }
}

TEST_F(PlaySiteTest, HeadGivesTheLengthWithoutTheBodyAndTheConnectionGoesOn) {
    start(site.string());
    const std::string host = "Host: 127.0.0.1\r\n";
    // Both requests go out together on one connection. The flags follow the order of the requests:
    // the first answer announces a Content-Length but has no body to read, so the reader must not
    // wait for one.
    const auto replies = rawHttp(port,
                                 "HEAD /play/tonk-client.wasm HTTP/1.1\r\n" + host +
                                     "\r\nGET /play/tonk-client.wasm HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
                                 {true, false});
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].status, 200);
    EXPECT_EQ(replies[0].header("content-length"), std::to_string(kWasm.size()));
    EXPECT_EQ(replies[0].header("content-type"), "application/wasm");
    EXPECT_FALSE(replies[0].header("etag").empty());
    EXPECT_EQ(replies[1].body, kWasm) << "the HEAD answer carried no body bytes into the next answer";
}

TEST_F(PlaySiteTest, NothingOutsideTheFolderIsServedAndNoFolderIsListed) {
    start(site.string());
    struct Case {
        const char* target;
        int status;
    };
    // 400 is for a target that is malformed or not a plain path below the folder: dot segments,
    // backslashes, zero bytes, a second leading slash, broken escapes. 404 is for a well-formed
    // path that names nothing the site offers. Escapes are judged after decoding, so %2e%2e is
    // refused like "..", while the single %2e in tonk-client%2ehtml is just a dot in a name.
    const Case cases[] = {
        {"/play/../secret.txt", 400},
        {"/play/%2e%2e/secret.txt", 400},
        {"/play/%2E%2E%2Fsecret.txt", 400},
        {"/play/sub/..%2f..%2fsecret.txt", 400},
        {"/play/sub/../../secret.txt", 400},
        {"/play/./tonk-client.js", 400},
        {"/play/..%5csecret.txt", 400},
        {"/play/%00", 400},
        {"/play/tonk-client.html%00.png", 400},
        {"/play//etc/passwd", 400},
        {"/play/%2fetc%2fpasswd", 400},
        {"/play/%zz", 400},
        {"/play/tonk-client.js%", 400},
        {"/play/outside-link", 404},           // a link that leads out
        {"/play/linked-dir/secret.txt", 404},  // a link to a folder
        {"/play/.hidden", 404},
        {"/play/empty/", 404},   // a folder without an index: no listing
        {"/play/assets/", 404},  // nor of one with files
        {"/play/missing.js", 404},
        {"/play/inside-link.js", 200},  // a link within the folder is fine
        {"/play/sub/", 200},            // a folder's index.html
        {"/play/tonk-client%2ehtml", 200},
    };
    for (const Case& c : cases) {
        const RawHttpReply reply = rawGet(port, c.target);
        EXPECT_EQ(reply.status, c.status) << c.target;
        // Checked for every case, whatever its status, so that an error page quoting the file
        // would fail as well.
        EXPECT_EQ(reply.body.find("outside the folder"), std::string::npos) << c.target;
        EXPECT_EQ(reply.body.find("not for the web"), std::string::npos) << c.target;
    }
    // An absolute URL as the target names no file of the site.
    EXPECT_EQ(rawGet(port, "http://127.0.0.1/play/../secret.txt").status, 404);
}

TEST_F(PlaySiteTest, PlayRedirectsAndAFolderOpensItsPage) {
    start(site.string());
    struct Case {
        const char* target;
        const char* location;
    };
    // The closing slash matters to the page's relative links: from /play, "tonk-client.js" would
    // resolve to /tonk-client.js, from /play/ to /play/tonk-client.js. The query has to survive
    // the redirect because the page is opened with options in it.
    const Case cases[] = {
        {"/play", "/play/"},
        {"/play?bot=1&games=1", "/play/?bot=1&games=1"},
        {"/play/sub", "/play/sub/"},
        {"/play/sub?x=1", "/play/sub/?x=1"},
    };
    for (const Case& c : cases) {
        const RawHttpReply reply = rawGet(port, c.target);
        EXPECT_EQ(reply.status, 301) << c.target;
        EXPECT_EQ(reply.header("location"), c.location) << c.target;
    }
    EXPECT_EQ(rawGet(port, "/play/").body, kPage) << "tonk-client.html comes before index.html";
    EXPECT_EQ(rawGet(port, "/play/?bot=1").body, kPage);
    EXPECT_EQ(rawGet(port, "/play/sub/").body, "the sub page");
    EXPECT_EQ(rawGet(port, "/player").status, 404) << "only /play itself and what is under /play/";
}

TEST_F(PlaySiteTest, OnlyGetAndHeadAndSmallRequestsAreAnswered) {
    start(site.string());
    for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS"}) {
        const auto replies = rawHttp(port, std::string(method) +
                                               " /play/tonk-client.html HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                               "Content-Length: 0\r\nConnection: close\r\n\r\n");
        // Stops the test here when no answer came, since the lines below read replies[0].
        ASSERT_EQ(replies.size(), 1u) << method;
        EXPECT_EQ(replies[0].status, 405) << method;
        EXPECT_EQ(replies[0].header("allow"), "GET, HEAD") << method;
    }
    const auto oversized =
        rawHttp(port, "GET /play/ HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: " + std::string(64 * 1024, 'a') +
                          "\r\nConnection: close\r\n\r\n");
    // The loop also passes when there is no answer at all: closing the connection is as acceptable
    // as an error status. The request after it, on a new connection, shows that the server is
    // still up.
    for (const RawHttpReply& reply : oversized) EXPECT_NE(reply.status, 200);
    EXPECT_EQ(rawGet(port, "/play/").status, 200) << "the server goes on after an oversized request";
}

TEST_F(PlaySiteTest, WithoutAFolderPlaySaysWhy) {
    start("");
    for (const char* target : {"/play/", "/play/tonk-client.js"}) {
        const RawHttpReply reply = rawGet(port, target);
        EXPECT_EQ(reply.status, 404) << target;
        // The body names the option that sets the folder, so whoever runs the server learns what
        // to change.
        EXPECT_NE(reply.body.find("--web-root"), std::string::npos) << reply.body;
    }
    EXPECT_EQ(rawGet(port, "/").status, 200) << "the rest of the server runs as before";
}

TEST_F(PlaySiteTest, AFolderThatCannotBeServedStopsTheStart) {
    const std::string missing = dir.file("no-such-folder");
    try {
        // The exception has to come out of start() and name the folder. ADD_FAILURE records a
        // failure without throwing, so the second half of the test runs either way.
        start(missing);
        ADD_FAILURE() << "started with a missing web root";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    try {
        // SetUp writes far more than three files, and together they are much smaller than 1 MiB,
        // so the file count is the limit that is hit.
        web::WebFiles::load(site.string(), nullptr, web::WebFilesLimits{3, size_t{1} << 20});
        ADD_FAILURE() << "loaded more files than the limit";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("more than 3 files"), std::string::npos) << e.what();
    }
}

TEST_F(PlaySiteTest, TheSameFilesComeOverHttps) {
    // Checked first because without certificates the server could not start with TLS, and the
    // failure would point to the wrong cause.
    ASSERT_TRUE(certs.made()) << "the openssl tool could not make the certificates";
    start(site.string(), "good");
    transport::HttpRequest request;
    request.url = "https://127.0.0.1:" + std::to_string(port) + "/play/tonk-client.js";
    // The client is given the server's own certificate as its trusted one, so verification stays
    // on without the system's certificate store.
    request.caFile = certs.pem("good");
    request.totalTimeout = std::chrono::milliseconds(5000);
    const transport::HttpResponse response = transport::httpGet(request);
    EXPECT_EQ(response.status, 200) << response.error;
    EXPECT_EQ(response.body, kScript);
    // Status 0 is what rawGet gives when no HTTP answer could be read: the port expects a TLS
    // handshake and cannot make sense of a plain request.
    EXPECT_EQ(rawGet(port, "/play/").status, 0) << "no plain HTTP on a TLS port";
}

}  // namespace
}  // namespace server
