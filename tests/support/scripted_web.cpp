/*
 * Answers GETs from a table of routes that the test fills in. The getter records each request and
 * looks up its route at that moment, then either queues the answer on engine::MainQueue or parks
 * the callback until answerHeld() releases it. Changing a route later therefore alters neither a
 * queued answer nor a held request.
 */
#include "tests/support/scripted_web.h"

#include "engine/main_queue.h"

#include <algorithm>

namespace support {

ScriptedWeb::ScriptedWeb() : alive_(std::make_shared<bool>(true)) {}

ScriptedWeb::~ScriptedWeb() { *alive_ = false; }

ScriptedWeb::Getter ScriptedWeb::getter() {
    // The getter can outlive this object, so the shared flag is read before any member is touched.
    return [this, alive = alive_](const std::string& url, Done done) {
        if (!*alive) return;
        requested_.push_back(url);
        auto it = routes_.find(url);
        if (it == routes_.end()) {
            answerLater(std::move(done), {0, "", "Could not connect to server (scripted: nothing serves " + url + ")"});
        } else if (it->second.kind == Route::Kind::Hold) {
            held_.emplace_back(url, std::move(done));
        } else {
            answerLater(std::move(done), it->second.response);
        }
    };
}

void ScriptedWeb::serve(const std::string& url, long status, std::string body) {
    routes_[url] = {Route::Kind::Serve, {status, std::move(body), ""}};
}

void ScriptedWeb::fail(const std::string& url, std::string error) {
    routes_[url] = {Route::Kind::Fail, {0, "", std::move(error)}};
}

void ScriptedWeb::hold(const std::string& url) { routes_[url] = {Route::Kind::Hold, {}}; }

int ScriptedWeb::answerHeld(const std::string& url, long status, std::string body) {
    int answered = 0;
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->first == url) {
            // The body is copied, not moved, because several held requests may need it.
            answerLater(std::move(it->second), {status, body, ""});
            it = held_.erase(it);
            ++answered;
        } else {
            ++it;
        }
    }
    return answered;
}

void ScriptedWeb::forget(const std::string& url) { routes_.erase(url); }

int ScriptedWeb::requestCount(const std::string& url) const {
    return int(std::count(requested_.begin(), requested_.end(), url));
}

void ScriptedWeb::answerLater(Done done, transport::HttpResponse response) {
    // The flag is tested again when the queue runs, since the object may be destroyed between the
    // post and the drain.
    engine::MainQueue::instance().post([alive = alive_, done = std::move(done), response = std::move(response)] {
        if (*alive && done) done(response);
    });
}

}  // namespace support
