#pragma once
// A plain web GET as the game's state asks for one (internet probe, configuration document): a URL
// in, its status and body out. The state code knows only this; net/http_get.h makes one on libcurl
// and tests script their own.
#include <functional>
#include <string>

namespace transport {

struct HttpResponse {
    long status = 0;  // HTTP status; 0 when no answer arrived
    std::string body;
    std::string error;  // empty when an answer arrived (whatever its status)

    bool ok() const { return error.empty() && status == 200; }
};

// Asks for `url`; `done` runs once, on the main thread, with what came back.
using HttpGet = std::function<void(const std::string& url, std::function<void(const HttpResponse&)> done)>;

}  // namespace transport
