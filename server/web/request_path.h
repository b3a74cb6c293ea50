#pragma once
// The path of a request for a file, made safe before it names anything: percent-decoded once and
// refused when it could reach outside the folder served or is not a plain relative path.
#include <string>
#include <string_view>

namespace server::web {

struct RequestPath {
    // Empty, or segments joined by '/', none of them empty, "." or ".."; it ends with '/' when
    // the request named a folder.
    std::string relative;
    std::string error;  // why the path is refused (answered with 400); empty when it is usable
    bool ok() const { return error.empty(); }
};

// `encoded`: what follows the site's prefix in the request target ("tonk-client.js",
// "assets/a%20b.png").
RequestPath decodeRequestPath(std::string_view encoded);

}  // namespace server::web
