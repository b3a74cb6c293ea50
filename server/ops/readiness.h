#pragma once
// Whether the server can serve, for `GET /readyz`: a thread of its own asks the database a cheap
// question every interval on a connection of its own, and keeps the answer. A request for
// /readyz reads the kept answer: it costs no query, so strangers asking it in a loop make the
// server do no more work, and the game thread is never involved.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "server/log_line.h"

namespace server::ops {

class ReadinessProbe {
public:
    struct State {
        bool ready = false;
        std::string reason;  // for a person, when not ready; never the database's address or error
    };

    // `databaseTarget` is the server's own (an SQLite file or a postgresql:// URI). Asks once
    // before returning, so the first answer is a real one. Changes of the state are logged, with
    // the database's own error, which names a URI without its password.
    ReadinessProbe(std::string databaseTarget, std::chrono::milliseconds interval, Log log);
    ~ReadinessProbe();
    ReadinessProbe(const ReadinessProbe&) = delete;
    ReadinessProbe& operator=(const ReadinessProbe&) = delete;

    State state() const;

private:
    void ask();
    void run();

    const std::string target_;
    const std::chrono::milliseconds interval_;
    Log log_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    State state_{true, ""};  // so a start that finds the database logs nothing
    std::thread thread_;
};

}  // namespace server::ops
