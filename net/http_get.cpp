/*
 * Performs HTTP GETs with libcurl, either blocking through httpGet or queued through HttpClient. A
 * queued request is taken by a worker thread, run by perform(), and its completion is handed to
 * the `post` function, so callbacks run where that function runs them. The mutex guards the job
 * queue, while `stopping` both ends the workers and aborts their running transfers. makeHttpGet
 * wraps a client that is created on first use.
 */
#include "net/http_get.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace transport {
namespace {

// call_once makes threads that arrive together wait until the one global initialisation is done.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::string body;
    std::size_t cap = 0;
    bool overCap = false;
    const std::atomic<bool>* cancel = nullptr;
};

// A chunk that would pass the cap is dropped whole: with cap 100 and 90 bytes held, 20 more give
// 110 and stop the transfer, while 10 more still fit.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > t->cap) {
        t->overCap = true;
        return 0;  // makes curl stop with CURLE_WRITE_ERROR
    }
    t->body.append(data, n);
    return n;
}

// A nonzero result makes curl end with CURLE_ABORTED_BY_CALLBACK. httpGet passes no flag, so its
// transfers run to their end or time-out.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->cancel && t->cancel->load() ? 1 : 0;
}

HttpResponse perform(const HttpRequest& request, const std::atomic<bool>* cancel) {
    initCurlOnce();
    HttpResponse response;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        response.error = "HTTP: cannot start a transfer";
        return response;
    }
    Transfer transfer;
    transfer.cap = request.maxBodyBytes;
    transfer.cancel = cancel;
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, request.caFile.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeout.count()));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM, safe on worker threads
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    // Progress calls are off by default in curl; without this line onProgress would never run and
    // a transfer could not be cancelled.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode rc = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    // CURLE_OK means the transfer worked, not that the server agreed: a 404 lands here too, with
    // its status and body kept and `error` empty.
    if (rc == CURLE_OK) {
        response.body = std::move(transfer.body);
        return response;
    }
    // Tested first because curl reports the cap only as a general write error.
    if (transfer.overCap) {
        response.error = "HTTP: the body is longer than " + std::to_string(request.maxBodyBytes) + " bytes";
    } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
        response.error = "HTTP: cancelled";
    } else {
        response.error = std::string("HTTP: ") + (errorText[0] ? errorText : curl_easy_strerror(rc));
    }
    return response;
}

}  // namespace

HttpResponse httpGet(const HttpRequest& request) { return perform(request, nullptr); }

struct HttpClient::Impl {
    struct Job {
        HttpRequest request;
        Completion done;
    };

    const PostToMain post;
    // Completions check it on the main thread, so none runs after the client is gone.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    const std::weak_ptr<bool> aliveWatch = alive;  // what workers copy; `alive` is main-thread only
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::atomic<bool> stopping{false};
    std::vector<std::thread> workers;

    explicit Impl(PostToMain p) : post(std::move(p)) {}

    void work() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                // The condition is checked again on each wake-up, so a spurious one, or a job
                // already taken by another worker, just waits on.
                wake.wait(lock, [&] { return stopping || !jobs.empty(); });
                // Stopping wins over waiting jobs: those still queued are dropped and their
                // completions never run.
                if (stopping) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Runs with the mutex released, so other workers can take jobs and get() does not wait
            // for a transfer.
            HttpResponse response = perform(job.request, &stopping);
            post([weak = aliveWatch, done = std::move(job.done), response = std::move(response)] {
                if (weak.lock() && done) done(response);
            });
        }
    }
};

// Asking for 0 workers still starts one, or queued jobs would never run. The threads may hold a
// plain pointer to Impl because the destructor joins them before freeing it.
HttpClient::HttpClient(PostToMain post, std::size_t workers) : impl_(std::make_unique<Impl>(std::move(post))) {
    initCurlOnce();
    for (std::size_t i = 0; i < std::max<std::size_t>(workers, 1); ++i)
        impl_->workers.emplace_back([impl = impl_.get()] { impl->work(); });
}

// Dropping `alive` first silences completions already posted. `stopping` is set under the mutex so
// that a worker between its check and its sleep cannot miss the notification. Joining then waits
// for running transfers to notice the flag.
HttpClient::~HttpClient() {
    impl_->alive.reset();
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    for (auto& w : impl_->workers) w.join();
}

void HttpClient::get(HttpRequest request, Completion done) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->jobs.push_back({std::move(request), std::move(done)});
    }
    impl_->wake.notify_one();
}

HttpGet makeHttpGet(PostToMain post, std::function<HttpRequest(const std::string& url)> shape, std::size_t workers) {
    struct Lazy {
        PostToMain post;
        std::function<HttpRequest(const std::string&)> shape;
        std::size_t workers;
        std::unique_ptr<HttpClient> client;
    };
    // Shared because std::function must be copyable and a unique_ptr is not; all copies of the
    // returned function use one client.
    auto lazy = std::make_shared<Lazy>(Lazy{std::move(post), std::move(shape), workers, nullptr});
    return [lazy](const std::string& url, std::function<void(const HttpResponse&)> done) {
        // Worker threads only for a game that asks for something.
        if (!lazy->client) lazy->client = std::make_unique<HttpClient>(lazy->post, lazy->workers);
        // `shape` runs for each request on the calling thread, so it sees the settings of that
        // moment. The first-use check above takes no lock, so calls must come from one thread.
        lazy->client->get(lazy->shape(url), std::move(done));
    };
}

}  // namespace transport
