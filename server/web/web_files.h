#pragma once
// The browser build's files as tonk-server serves them: read once at start into memory with
// their content type, ETag and gzip form, so a request costs no disk read and no compression,
// and no request can name anything that was not inside the folder when it was read.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace server::web {

struct WebFile {
    std::string contentType;
    std::shared_ptr<const std::string> body;
    std::string etag;                         // quoted, from the content
    std::shared_ptr<const std::string> gzip;  // null when gzip would not make it smaller
    std::string gzipEtag;
    // 'sha256-...' sources of the inline <script> and <style> elements of an HTML page, for its
    // Content-Security-Policy: the page's own inline code runs, nothing injected does.
    std::string inlineScriptHashes;
    std::string inlineStyleHashes;
};

struct WebFilesLimits {
    size_t maxFiles = 10000;
    size_t maxBytes = size_t{512} << 20;  // originals and their gzip forms together
};

class WebFiles {
public:
    // Reads every regular file under `root`. Names starting with '.' are left out, and so are
    // links that lead outside the folder (or to a folder). A `.gz` file beside an original, no
    // older than it and a gzip stream, is its gzip form; other originals of a compressible type
    // are compressed here. Throws std::runtime_error naming the folder when it is no folder,
    // cannot be read or holds more than `limits`.
    static std::shared_ptr<const WebFiles> load(const std::string& root,
                                                const std::function<void(const std::string&)>& log,
                                                WebFilesLimits limits = {});

    // `relative`: a checked request path (request_path.h). Null when there is no such file.
    const WebFile* find(const std::string& relative) const;
    // The page a folder ("" or "dir/") opens with: tonk-client.html, else index.html; null when
    // it has neither (or is no folder).
    const WebFile* indexOf(const std::string& folder) const;
    bool isFolder(const std::string& folder) const { return folders_.count(folder) > 0; }

private:
    std::map<std::string, WebFile> files_;
    std::set<std::string> folders_;  // "" and each "dir/" that holds a file
};

}  // namespace server::web
