#pragma once
// A headless GS for the state tests: a scene on a virtual clock, fake OS services, preferences
// in a fresh folder, and HTTP GET answers set by the test. The connection tests build on it.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/preferences.h"
#include "engine/scene.h"
#include "platform/fakes.h"
#include "state/gs.h"

namespace statetest {

inline const char* kKey = "0123456789abcdef0123456789abcdef";
inline const char* kIv = "fedcba9876543210";

class GsWorld {
public:
    GsWorld() {
        static int counter = 0;
        prefsDir = std::filesystem::temp_directory_path() /
                   ("tonk-state-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(prefsDir);
        engine::Preferences::instance().reset();
        engine::Preferences::instance().open(prefsDir);
        services.install();
        engine::Log::setSink([this](engine::LogLevel, std::string_view line) { logs.emplace_back(line); });
    }
    virtual ~GsWorld() {
        scene.reset();
        engine::MainQueue::instance().clear();
        engine::Log::setSink(nullptr);
        platform::Services::reset();
        engine::Preferences::instance().reset();
        std::filesystem::remove_all(prefsDir);
    }

    // Creates GS under the scene root; the first frame runs its onStart.
    void buildGs() {
        gsNode = scene->root()->addChild<GS>("GS");
        gs = gsNode.get();
        gs->deployment.EncKeyString = kKey;
        gs->deployment.EncIvString = kIv;
        gs->deployment._internetCheckUrl = "http://probe.test/";
        gs->wiring.cacheFolder = prefsDir / "cache";
        gs->wiring.sendData = [this](const nlohmann::json& envelope) { envelopes.push_back(envelope); };
        gs->wiring.httpGet = [this](const std::string& url, std::function<void(const transport::HttpResponse&)> done) {
            requests.push_back(url);
            transport::HttpResponse r;
            auto it = answers.find(url);
            if (it == answers.end()) {
                r.error = "no route to host";
            } else if (!it->second.empty()) {
                r = it->second.front();
                if (it->second.size() > 1) it->second.erase(it->second.begin());
            }
            // Answers arrive on a later frame, as from a worker thread.
            engine::MainQueue::instance().post([done, r] { done(r); });
        };
        answers["http://probe.test/"] = {ok("up")};
    }

    static transport::HttpResponse ok(std::string body) {
        transport::HttpResponse r;
        r.status = 200;
        r.body = std::move(body);
        return r;
    }
    static transport::HttpResponse status(long code) {
        transport::HttpResponse r;
        r.status = code;
        r.body = "error page";
        return r;
    }

    // Runs frames of 1/60 s until `seconds` of virtual time have passed.
    void advance(double seconds) {
        const int frames = static_cast<int>(seconds * 60 + 0.5);
        for (int i = 0; i < frames; ++i) scene->tick(1.0 / 60);
    }

    bool logged(const std::string& part) const {
        for (const auto& l : logs)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    std::filesystem::path prefsDir;
    platform::FakeServices services;
    std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>();
    std::shared_ptr<GS> gsNode;
    GS* gs = nullptr;
    std::vector<nlohmann::json> envelopes;  // what GS handed to the connection
    std::map<std::string, std::vector<transport::HttpResponse>> answers;
    std::vector<std::string> requests;
    std::vector<std::string> logs;
};

}  // namespace statetest
