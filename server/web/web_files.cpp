/*
 * Turns a folder on disk into an unchanging in-memory set of web responses. Loading runs in two
 * passes: the first walks the folder, filters names and links and reads the bytes into a map keyed
 * by relative path; the second derives each entry's content type, tags, gzip form, inline-code
 * hashes and the folders above it. The second pass needs the finished map, because a ready-made
 * gzip form is looked up there as a sibling. One running byte total spans both passes, so
 * originals and kept gzip forms count against the same limit. Lookups afterwards use only the two
 * containers the load filled.
 */
#include "server/web/web_files.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "server/web/gzip.h"

namespace server::web {
namespace {

namespace fs = std::filesystem;

struct ContentType {
    const char* extension;
    const char* type;
    bool compressible;  // already compressed formats gain nothing from gzip
};
constexpr ContentType kContentTypes[] = {
    {".html", "text/html; charset=utf-8", true},
    {".htm", "text/html; charset=utf-8", true},
    {".js", "text/javascript; charset=utf-8", true},
    {".mjs", "text/javascript; charset=utf-8", true},
    {".css", "text/css; charset=utf-8", true},
    {".json", "application/json", true},
    {".map", "application/json", true},
    {".webmanifest", "application/manifest+json", true},
    {".txt", "text/plain; charset=utf-8", true},
    {".svg", "image/svg+xml", true},
    {".xml", "application/xml", true},
    {".wasm", "application/wasm", true},
    {".data", "application/octet-stream", true},
    {".wav", "audio/wav", true},
    {".ttf", "font/ttf", true},
    {".ico", "image/x-icon", true},
    {".png", "image/png", false},
    {".jpg", "image/jpeg", false},
    {".jpeg", "image/jpeg", false},
    {".gif", "image/gif", false},
    {".webp", "image/webp", false},
    {".woff2", "font/woff2", false},
    {".woff", "font/woff", false},
    {".mp3", "audio/mpeg", false},
    {".ogg", "audio/ogg", false},
    {".gz", "application/gzip", false},
};
constexpr ContentType kUnknownType = {"", "application/octet-stream", false};

// The extension starts at the last dot, so "app.js.gz" is looked up as ".gz", not ".js". It is
// lowercased first because the table holds lowercase entries: "A.HTML" matches ".html". The result
// refers to a table entry with static lifetime, so the reference stays valid.
const ContentType& contentTypeOf(const std::string& name) {
    std::string extension = fs::path(name).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const ContentType& known : kContentTypes)
        if (extension == known.extension) return known;
    return kUnknownType;
}

std::string sha256(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("cannot hash a file of the web root");
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string hexOf(std::string_view bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string base64Of(std::string_view bytes) {
    // EVP_EncodeBlock writes a terminating zero after the text, hence the extra byte: a 32-byte
    // digest gets 4 * ((32 + 2) / 3) + 1 = 45 bytes of room, and the resize keeps 44.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(written));
    return out;
}

// The content's own tag: a rebuilt file gets a new one, an unchanged file keeps it across restarts.
std::string etagOf(std::string_view bytes, const char* suffix) {
    // Twelve digest bytes become 24 hex digits. The suffix sits inside the quotes, so the plain
    // and gzip forms of one content carry different tags.
    return "\"" + hexOf(sha256(bytes).substr(0, 12)) + suffix + "\"";
}

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The CSP hash sources of the inline elements `tag` ("script", "style") of a page; a <script>
// with a src attribute runs the file it names, which 'self' covers.
std::string inlineHashes(const std::string& page, const std::string& tag) {
    // Tags are searched in the lowered copy but the hash is taken from the original page: lowering
    // keeps each byte at its offset, and a CSP hash must cover the exact text between the tags.
    const std::string lower = lowered(page);
    const std::string open = "<" + tag;
    const std::string close = "</" + tag;
    std::string sources;
    size_t at = 0;
    while ((at = lower.find(open, at)) != std::string::npos) {
        const size_t tagEnd = lower.find('>', at);
        if (tagEnd == std::string::npos) break;
        // This index is in range: `open` contains no '>', so tagEnd lies at or after it. The
        // character tells a real tag from a longer name that merely starts the same, such as
        // "<scripts>".
        const char after = lower[at + open.size()];
        const bool isTag = after == '>' || std::isspace(static_cast<unsigned char>(after));
        const size_t end = lower.find(close, tagEnd);
        if (end == std::string::npos) break;
        const std::string_view attributes = std::string_view(lower).substr(at, tagEnd - at);
        if (isTag && attributes.find(" src") == std::string_view::npos) {
            if (!sources.empty()) sources += ' ';
            sources += "'sha256-" + base64Of(sha256(std::string_view(page).substr(tagEnd + 1, end - tagEnd - 1))) + "'";
        }
        at = end + close.size();
    }
    return sources;
}

struct Loaded {
    std::string bytes;
    fs::file_time_type modified;
};

bool inside(const fs::path& root, const fs::path& target) {
    // The separator belongs to the prefix: without it "/srv/web2/a" would count as inside
    // "/srv/web". The comparison is on text, so both paths must already be canonical.
    const std::string prefix = root.string() + "/";
    return target.string().compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::shared_ptr<const WebFiles> WebFiles::load(const std::string& rootName,
                                               const std::function<void(const std::string&)>& log,
                                               WebFilesLimits limits) {
    std::error_code ec;
    const fs::path root = fs::canonical(rootName, ec);
    if (ec || !fs::is_directory(root, ec)) throw std::runtime_error("the web root " + rootName + " is not a folder");
    std::map<std::string, Loaded> loaded;
    size_t bytes = 0;
    const auto tooMuch = [&] {
        return std::runtime_error("the web root " + rootName + " holds more than " + std::to_string(limits.maxFiles) +
                                  " files or " + std::to_string(limits.maxBytes >> 20) +
                                  " MB: is it the browser build's folder?");
    };
    fs::recursive_directory_iterator it(root, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string relative = path.lexically_relative(root).generic_string();
        // For a folder, `continue` alone would still descend into it on the next increment;
        // cancelling the pending recursion leaves out its whole subtree.
        if (path.filename().string().front() == '.') {
            it.disable_recursion_pending();
            continue;
        }
        fs::path target = path;
        if (it->is_symlink(ec)) {
            target = fs::canonical(path, ec);
            if (ec || !inside(root, target) || !fs::is_regular_file(target, ec)) {
                if (log) log("web root: " + relative + " left out: it links outside the folder or to a folder");
                // A dangling link sets `ec`, and the loop condition stops on any error, so it is
                // cleared to let one bad link cost only itself.
                ec.clear();
                continue;
            }
        }
        if (!fs::is_regular_file(target, ec)) continue;
        const uintmax_t size = fs::file_size(target, ec);
        if (ec) break;
        // Comparing with the remaining room avoids an overflowing sum. The subtraction cannot
        // wrap, because `bytes` grows only after this check: with a limit of 100 and 90 used, a
        // size of 20 exceeds the 10 left and throws.
        if (loaded.size() >= limits.maxFiles || size > limits.maxBytes - bytes) throw tooMuch();
        std::ifstream in(target, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        // The input stream is tested, not `content`: inserting an empty file's buffer sets the
        // failbit on `content`, so testing that one would reject empty files.
        if (!in) throw std::runtime_error("cannot read " + target.string() + " of the web root");
        bytes += size;
        // The key is the path as found in the folder, so a link is served under its own name with
        // its target's bytes and time.
        loaded[relative] = {content.str(), fs::last_write_time(target, ec)};
    }
    if (ec) throw std::runtime_error("cannot read the web root " + rootName + ": " + ec.message());

    auto files = std::make_shared<WebFiles>();
    size_t gzipped = 0;
    for (auto& [name, source] : loaded) {
        const ContentType& type = contentTypeOf(name);
        WebFile file;
        file.contentType = type.type;
        file.etag = etagOf(source.bytes, "");
        if (type.compressible) {
            std::string compressed;
            // The sibling's bytes are still there at this point although each turn moves its own
            // bytes out below: the map iterates in key order, and a name sorts before the same
            // name with ".gz" appended.
            auto beside = loaded.find(name + ".gz");
            if (beside != loaded.end() && beside->second.modified >= source.modified &&
                looksGzipped(beside->second.bytes))
                compressed = beside->second.bytes;
            else compressed = gzipCompress(source.bytes);
            // A compressed form that saves nothing is dropped, whether it was found or made here,
            // and then costs nothing against the limit.
            if (compressed.size() < source.bytes.size()) {
                bytes += compressed.size();
                if (bytes > limits.maxBytes) throw tooMuch();
                file.gzipEtag = etagOf(source.bytes, "-gzip");
                file.gzip = std::make_shared<const std::string>(std::move(compressed));
                ++gzipped;
            }
        }
        // A prefix test, since the table's HTML type goes on with a charset. The hashes must be
        // computed before the bytes are moved into the body.
        if (std::string_view(type.type).rfind("text/html", 0) == 0) {
            file.inlineScriptHashes = inlineHashes(source.bytes, "script");
            file.inlineStyleHashes = inlineHashes(source.bytes, "style");
        }
        file.body = std::make_shared<const std::string>(std::move(source.bytes));
        const size_t slash = name.rfind('/');
        // Walks up the path one slash at a time: "a/b/c.js" adds "a/b/" and then "a/".
        for (size_t end = slash; end != std::string::npos && end > 0; end = name.rfind('/', end - 1))
            files->folders_.insert(name.substr(0, end + 1));
        // Added per file, so a web root from which no file was loaded has no folders at all, not
        // even "".
        files->folders_.insert("");
        files->files_.emplace(name, std::move(file));
    }
    if (log)
        log("serving " + std::to_string(files->files_.size()) + " files (" + std::to_string(bytes >> 10) + " KB, " +
            std::to_string(gzipped) + " with a gzip form) from " + root.string() + " at /play/");
    return files;
}

const WebFile* WebFiles::find(const std::string& relative) const {
    auto it = files_.find(relative);
    return it == files_.end() ? nullptr : &it->second;
}

// The folder check requires the trailing slash, which also makes the plain concatenation below a
// valid key: "dir/" + "index.html".
const WebFile* WebFiles::indexOf(const std::string& folder) const {
    if (!isFolder(folder)) return nullptr;
    for (const char* page : {"tonk-client.html", "index.html"})
        if (const WebFile* file = find(folder + page)) return file;
    return nullptr;
}

}  // namespace server::web
