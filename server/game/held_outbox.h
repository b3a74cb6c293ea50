#pragma once
// An Outbox that keeps every message until release(): the game thread sends a group's messages
// only once the group's writes are committed, so nobody hears of a step the disk does not hold;
// when the commit fails, they are discarded.
#include <mutex>
#include <string>
#include <vector>

#include "server/game/outbox.h"

namespace server::game {

class HeldOutbox final : public Outbox {
public:
    explicit HeldOutbox(Outbox& out) : out_(out) {}

    void emit(const std::string& sid, const std::string& event, const nlohmann::json& payload) override {
        std::lock_guard<std::mutex> lock(mutex_);
        held_.push_back({sid, event, payload});
    }
    void hangUp(const std::string& sid) override {
        std::lock_guard<std::mutex> lock(mutex_);
        held_.push_back({sid, "", nullptr, true});
    }
    // Sends everything held, in the order it came.
    void release() {
        std::vector<Held> sending;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            sending.swap(held_);
        }
        for (const Held& m : sending) {
            if (m.hangUp) out_.hangUp(m.sid);
            else out_.emit(m.sid, m.event, m.payload);
        }
    }
    // Drops everything held: it told of steps the disk does not hold.
    void discard() {
        std::lock_guard<std::mutex> lock(mutex_);
        held_.clear();
    }

private:
    struct Held {
        std::string sid;
        std::string event;
        nlohmann::json payload;
        bool hangUp = false;
    };

    Outbox& out_;
    std::mutex mutex_;
    std::vector<Held> held_;
};

}  // namespace server::game
