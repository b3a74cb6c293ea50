/*
 * Answers requests under one URL prefix from a set of files already loaded. The caller asks
 * serves() first; answer() then decodes the rest of the path, finds the file or a folder's index,
 * and picks the plain or gzip form, a 304, a redirect or an error. The helpers read the
 * list-valued request headers and guard what is written into the security policy. Nothing in the
 * object changes while answering.
 */
#include "server/web/play_site.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "server/web/request_path.h"

namespace server::web {
namespace {

constexpr std::string_view kRoot = "/play";
constexpr const char* kNoFolder =
    "No browser build is served here: build it, or start tonk-server with --web-root DIR (the folder of "
    "tonk-client.html).\n";

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Splits at commas: "gzip, br;q=0.5" gives "gzip" and "br;q=0.5". The items are views into the
// header, which must outlive them.
std::vector<std::string_view> listItems(std::string_view header) {
    std::vector<std::string_view> items;
    while (!header.empty()) {
        const size_t comma = header.find(',');
        // Without a comma, substr up to npos takes the whole remainder, and the next line then
        // ends the loop.
        items.push_back(trimmed(header.substr(0, comma)));
        header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
    }
    return items;
}

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Accept-Encoding names gzip (or "*") without refusing it by "q=0".
bool acceptsGzip(const std::string& header) {
    for (std::string_view item : listItems(header)) {
        const size_t semicolon = item.find(';');
        const std::string_view coding = trimmed(item.substr(0, semicolon));
        if (!sameLetters(coding, "gzip") && !sameLetters(coding, "x-gzip") && coding != "*") continue;
        // A coding without a "q" parameter counts as fully accepted.
        double quality = 1;
        if (semicolon != std::string_view::npos) {
            // Copied to a string because strtod needs a terminating NUL. "gzip;q=0.5" gives 0.5
            // and is accepted; "gzip;q=0" gives 0 and the search goes on.
            const std::string parameter(trimmed(item.substr(semicolon + 1)));
            if (parameter.size() > 2 && (parameter[0] == 'q' || parameter[0] == 'Q') && parameter[1] == '=')
                quality = std::strtod(parameter.c_str() + 2, nullptr);
        }
        if (quality > 0) return true;
    }
    return false;
}

// If-None-Match holds `etag` or "*"; a weak tag matches its strong form (the comparison a
// conditional GET uses).
bool matchesEtag(const std::string& header, const std::string& etag) {
    for (std::string_view item : listItems(header)) {
        if (item == "*") return true;
        if (item.substr(0, 2) == "W/") item.remove_prefix(2);
        // Compared with its quotes, since the same string is sent out as the ETag header.
        if (item == etag) return true;
    }
    return false;
}

// A Host header fit to be written into the policy: a name or an address and a port, nothing that
// could end a directive or add a source.
bool plainAuthority(const std::string& host) {
    // "localhost:8080" passes; "a; img-src *" fails at the semicolon.
    return !host.empty() && host.size() <= 255 && std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
}

sio::HttpReply redirect(const std::string& to, const std::string& query) {
    // The query is carried over: "/play" with "x=1" leads to "/play/?x=1".
    const std::string location = query.empty() ? to : to + "?" + query;
    sio::HttpReply reply = sio::HttpReply::text(301, "Moved to " + location + "\n");
    reply.headers.emplace_back("Location", location);
    return reply;
}

}  // namespace

PlaySite::PlaySite(std::shared_ptr<const WebFiles> files, std::string socketAuthority)
    : files_(std::move(files)), socketAuthority_(std::move(socketAuthority)) {}

bool PlaySite::serves(const std::string& path) {
    // The character after the prefix decides: "/play/a" belongs here, "/player" does not.
    return path.compare(0, kRoot.size(), kRoot) == 0 && (path.size() == kRoot.size() || path[kRoot.size()] == '/');
}

std::string PlaySite::policyFor(const sio::HttpRequest& request, const WebFile* file) const {
    std::string connect = "'self'";
    // The socket may be on another authority than the page, so both are allowed. The spaces around
    // the searched text make it match a whole source: "game:80" is not taken for present because
    // "game:8080" is, while two equal authorities are added once.
    for (const std::string& authority : {request.host, socketAuthority_})
        if (plainAuthority(authority) && (connect + " ").find(" ws://" + authority + " ") == std::string::npos)
            connect += " ws://" + authority + " wss://" + authority;
    // The leading space separates the hashes from the source before them; a null file, as in error
    // replies, adds none.
    const auto hashes = [](const std::string& sources) { return sources.empty() ? "" : " " + sources; };
    // WebAssembly compilation needs 'wasm-unsafe-eval'; it allows no eval of JavaScript.
    return "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'" + hashes(file ? file->inlineScriptHashes : "") +
           "; style-src 'self'" + hashes(file ? file->inlineStyleHashes : "") + "; connect-src " + connect +
           "; img-src 'self' data: blob:; object-src 'none'; base-uri 'self'; form-action 'self'; "
           "frame-ancestors 'self'";
}

sio::HttpReply PlaySite::answer(const sio::HttpRequest& request) const {
    // A browser resolves relative links against the last slash, so from "/play" they would miss
    // the folder.
    if (request.path == kRoot) return redirect(std::string(kRoot) + "/", request.query);
    // Needs a path that serves() accepted: with "/play" itself handled above, a slash follows the
    // prefix, and "/play/assets/a.js" leaves "assets/a.js".
    const std::string encoded = request.path.substr(kRoot.size() + 1);
    const RequestPath path = decodeRequestPath(encoded);
    const WebFile* file = nullptr;
    sio::HttpReply reply;
    if (!path.ok()) {
        reply = sio::HttpReply::text(400, "Bad request path: " + path.error + ".\n");
    } else if (!files_) {
        reply = sio::HttpReply::text(404, kNoFolder);
    } else {
        // The empty path is the top folder, so "/play/" asks for its index.
        const bool folder = path.relative.empty() || path.relative.back() == '/';
        file = folder ? files_->indexOf(path.relative) : files_->find(path.relative);
        // "assets" without its slash is redirected when that folder has an index. The location is
        // built from the still encoded request path, so its escapes survive.
        if (!file && !folder && files_->indexOf(path.relative + "/"))
            return redirect(request.path + "/", request.query);
        if (!file) reply = sio::HttpReply::text(404, "Not found.\n");
    }
    // From here on, error replies and files alike carry these two headers; the redirects have
    // already returned.
    reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    reply.headers.emplace_back("Content-Security-Policy", policyFor(request, file));
    if (!file) return reply;

    const bool gzip = file->gzip && acceptsGzip(request.acceptEncoding);
    // The two forms differ in bytes, so each has its own tag, and a cached plain copy does not
    // validate the gzip one.
    const std::string& etag = gzip ? file->gzipEtag : file->etag;
    // Names without a content hash: the browser keeps a copy and asks each time whether it is current.
    reply.cacheControl = "no-cache";
    reply.contentType = file->contentType;
    reply.headers.emplace_back("ETag", etag);
    // Sent with the plain form too, so that a shared cache does not hand one form to a browser
    // that needs the other.
    if (file->gzip) reply.headers.emplace_back("Vary", "Accept-Encoding");
    if (gzip) reply.headers.emplace_back("Content-Encoding", "gzip");
    // Tested once the headers are set, so a 304 carries the tag and policy but no body.
    if (matchesEtag(request.ifNoneMatch, etag)) {
        reply.status = 304;
        return reply;
    }
    reply.status = 200;
    reply.body = gzip ? file->gzip : file->body;
    return reply;
}

}  // namespace server::web
