#pragma once
// Plain HTTP(S) GET through libcurl: the configuration document, pictures, the reachability probe.
// TLS peer and host verification are always on; only http:// and https:// are allowed.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "net/post_to_main.h"

namespace transport {

struct HttpRequest {
    std::string url;
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds totalTimeout{30000};
    std::size_t maxBodyBytes = 8 * 1024 * 1024;  // a longer body fails the request
    std::string caFile;  // extra trusted authority (PEM), besides the system store
};

struct HttpResponse {
    long status = 0;     // HTTP status; 0 when no answer arrived
    std::string body;
    std::string error;   // empty when an answer arrived (whatever its status)

    bool ok() const { return error.empty() && status == 200; }
};

// Blocks the calling thread; for worker threads only.
HttpResponse httpGet(const HttpRequest& request);

// Runs requests on its own worker threads and hands each completion to the main thread. The
// destructor cancels transfers in flight and joins; completions not yet delivered are dropped.
class HttpClient {
public:
    using Completion = std::function<void(const HttpResponse&)>;

    explicit HttpClient(PostToMain post, std::size_t workers = 2);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void get(HttpRequest request, Completion done);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace transport
