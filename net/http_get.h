#pragma once
// Plain HTTP(S) GET through libcurl: the configuration document, pictures, the reachability probe.
// TLS peer and host verification are always on; only http:// and https:// are allowed.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "net/post_to_main.h"
#include "platform/http_response.h"

namespace transport {

struct HttpRequest {
    std::string url;
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds totalTimeout{30000};
    std::size_t maxBodyBytes = 8 * 1024 * 1024;  // a longer body fails the request
    std::string caFile;                          // extra trusted authority (PEM), besides the system store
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

// The state's GET capability on an HttpClient of its own, started by the first request: each URL
// asked for is fetched as `shape` makes its request (limits, trusted authority). The client lives
// as long as the function and its copies. Main thread only.
HttpGet makeHttpGet(PostToMain post, std::function<HttpRequest(const std::string& url)> shape, std::size_t workers = 2);

}  // namespace transport
