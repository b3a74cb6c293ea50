#pragma once
// Plain HTTP GETs answered by the test instead of the network: the internet probe, the
// configuration document, pictures. Answers arrive on the next frame through engine::MainQueue,
// as the real client's do. An address nobody serves fails like a refused connection.
#include "net/http_get.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace support {

class ScriptedWeb {
public:
    using Done = std::function<void(const transport::HttpResponse&)>;
    using Getter = std::function<void(const std::string& url, Done done)>;

    ScriptedWeb();
    ~ScriptedWeb();
    ScriptedWeb(const ScriptedWeb&) = delete;
    ScriptedWeb& operator=(const ScriptedWeb&) = delete;

    // What the scene is given in place of the real GET.
    Getter getter();

    // Every later request for exactly this address gets this answer.
    void serve(const std::string& url, long status, std::string body);
    // Every later request for this address fails without an answer (time-out, refused).
    void fail(const std::string& url, std::string error);
    // Requests for this address wait until answerHeld() (a slow server).
    void hold(const std::string& url);
    // Answers the held requests for the address, oldest first; returns how many.
    int answerHeld(const std::string& url, long status, std::string body);
    // Back to the default (refused) for the address.
    void forget(const std::string& url);

    // Every address asked for, in order.
    const std::vector<std::string>& requested() const { return requested_; }
    int requestCount(const std::string& url) const;
    size_t heldCount() const { return held_.size(); }

private:
    struct Route {
        enum class Kind { Serve, Fail, Hold } kind;
        transport::HttpResponse response;
    };
    void answerLater(Done done, transport::HttpResponse response);

    std::map<std::string, Route> routes_;
    std::vector<std::pair<std::string, Done>> held_;
    std::vector<std::string> requested_;
    std::shared_ptr<bool> alive_;
};

}  // namespace support
