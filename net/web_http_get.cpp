// HTTP GET in the browser through emscripten's fetch: the page's own XMLHttpRequest, so TLS, the
// trust store and the same-origin rules are the browser's. Completions arrive on the main
// thread by themselves; nothing here blocks or starts a thread.
#include <emscripten/fetch.h>

#include <cstring>

#include "net/http_get.h"

namespace transport {
namespace {

// What one transfer carries through the browser and back.
struct Pending {
    std::weak_ptr<bool> alive;
    std::size_t maxBodyBytes = 0;
    HttpClient::Completion done;
};

HttpResponse responseOf(const emscripten_fetch_t* fetch, const Pending& pending, bool arrived) {
    HttpResponse response;
    response.status = fetch->status;
    if (!arrived && fetch->status == 0) {
        // The browser says no more than this about a refused connection, a timeout or CORS.
        response.error = std::string("GET ") + fetch->url + " failed: no answer";
        return response;
    }
    if (std::size_t(fetch->numBytes) > pending.maxBodyBytes) {
        response.error = std::string("GET ") + fetch->url + " failed: the body is over " +
                         std::to_string(pending.maxBodyBytes) + " bytes";
        return response;
    }
    if (fetch->data && fetch->numBytes > 0) response.body.assign(fetch->data, std::size_t(fetch->numBytes));
    return response;
}

void complete(emscripten_fetch_t* fetch, bool arrived) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(fetch->userData));
    const HttpResponse response = responseOf(fetch, *pending, arrived);
    emscripten_fetch_close(fetch);
    if (pending->alive.lock() && pending->done) pending->done(response);
}

void onSuccess(emscripten_fetch_t* fetch) { complete(fetch, true); }
// Also an answer with a status outside 200-299: that still counts as an answer, as with libcurl.
void onError(emscripten_fetch_t* fetch) { complete(fetch, false); }

}  // namespace

// A blocking GET has no place on the page's only thread.
HttpResponse httpGet(const HttpRequest& request) {
    HttpResponse response;
    response.error = "GET " + request.url + " failed: a blocking GET is not available in the browser";
    return response;
}

struct HttpClient::Impl {
    const PostToMain post;  // for the answers the browser is never asked for
    // Completions check it, so none runs after the client is gone.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

HttpClient::HttpClient(PostToMain post, std::size_t) : impl_(std::make_unique<Impl>(Impl{std::move(post)})) {}

HttpClient::~HttpClient() = default;

void HttpClient::get(HttpRequest request, Completion done) {
    if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0) {
        HttpResponse refused;
        refused.error = "GET " + request.url + " refused: only http:// and https:// addresses";
        impl_->post([weak = std::weak_ptr<bool>(impl_->alive), refused, done = std::move(done)] {
            if (weak.lock() && done) done(refused);
        });
        return;
    }
    emscripten_fetch_attr_t attributes;
    emscripten_fetch_attr_init(&attributes);
    std::strcpy(attributes.requestMethod, "GET");
    attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attributes.timeoutMSecs = unsigned(request.totalTimeout.count());
    attributes.onsuccess = onSuccess;
    attributes.onerror = onError;
    attributes.userData = new Pending{impl_->alive, request.maxBodyBytes, std::move(done)};
    emscripten_fetch(&attributes, request.url.c_str());
}

HttpGet makeHttpGet(PostToMain post, std::function<HttpRequest(const std::string& url)> shape, std::size_t workers) {
    auto client = std::make_shared<HttpClient>(std::move(post), workers);
    return [client, shape = std::move(shape)](const std::string& url, std::function<void(const HttpResponse&)> done) {
        client->get(shape(url), std::move(done));
    };
}

}  // namespace transport
