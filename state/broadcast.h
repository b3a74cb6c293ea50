#pragma once
// A multicast callback list: subscribers are keyed by their owner, and adding or removing one
// swaps the whole list atomically, so a handler may subscribe or unsubscribe while it is called.
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

template <class... Args>
class Broadcast {
public:
    using Handler = std::function<void(Args...)>;

    // Subscribes `handler` under `owner`; an owner that is already subscribed is replaced.
    void add(const void* owner, Handler handler) {
        update([&](List& list) {
            eraseOwner(list, owner);
            list.push_back({owner, std::move(handler)});
        });
    }
    void remove(const void* owner) {
        update([&](List& list) { eraseOwner(list, owner); });
    }
    // Calls every subscriber of the moment, in subscription order; nothing when there is none.
    void raise(Args... args) const {
        auto snapshot = list_.load();
        if (!snapshot) return;
        for (const auto& entry : *snapshot) entry.handler(args...);
    }
    size_t count() const {
        auto snapshot = list_.load();
        return snapshot ? snapshot->size() : 0;
    }
    void clear() { list_.store(nullptr); }

private:
    struct Entry {
        const void* owner;
        Handler handler;
    };
    using List = std::vector<Entry>;

    static void eraseOwner(List& list, const void* owner) {
        std::erase_if(list, [owner](const Entry& e) { return e.owner == owner; });
    }
    template <class Change>
    void update(Change change) {
        auto current = list_.load();
        for (;;) {
            auto next = std::make_shared<List>(current ? *current : List{});
            change(*next);
            std::shared_ptr<const List> desired = std::move(next);
            if (list_.compare_exchange_weak(current, desired)) return;
        }
    }

    std::atomic<std::shared_ptr<const List>> list_;
};
