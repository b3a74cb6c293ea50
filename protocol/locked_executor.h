#pragma once
// An Asio executor that runs every handler of one connection under that connection's mutex, so a
// thread outside the io_context (the game's main thread, the server's game thread) may take the
// same mutex and start a write itself. Asio performs the first write of an operation right in the
// starting call, so a message leaves at once instead of waiting for a network thread to wake up
// and pick it up; only the completion is run later, on the io_context.
// Like a strand it keeps one connection's handlers apart; unlike a strand a second thread waits
// for the mutex instead of queueing. Header-only and shared by the client's socket and the
// server's, so neither reaches into the other's room; included only by the files that use Beast.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include <boost/asio/execution.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/query.hpp>
#include <boost/asio/require.hpp>

namespace transport {

// Handlers may start operations whose handlers run inline (dispatch on the same thread), so the
// mutex is taken again by the thread that holds it.
using ConnectionMutex = std::recursive_mutex;

template <typename Inner>
class LockedExecutor {
public:
    LockedExecutor(Inner inner, std::shared_ptr<ConnectionMutex> mutex) noexcept
        : inner_(std::move(inner)), mutex_(std::move(mutex)) {}

    ConnectionMutex& mutex() const noexcept { return *mutex_; }

    template <typename Property>
    auto query(const Property& p) const noexcept(noexcept(boost::asio::query(std::declval<const Inner&>(), p)))
        -> decltype(boost::asio::query(std::declval<const Inner&>(), p)) {
        return boost::asio::query(inner_, p);
    }

    template <typename Property>
    auto require(const Property& p) const
        -> LockedExecutor<std::decay_t<decltype(boost::asio::require(std::declval<const Inner&>(), p))>> {
        return {boost::asio::require(inner_, p), mutex_};
    }

    template <typename Property>
    auto prefer(const Property& p) const
        -> LockedExecutor<std::decay_t<decltype(boost::asio::prefer(std::declval<const Inner&>(), p))>> {
        return {boost::asio::prefer(inner_, p), mutex_};
    }

    template <typename Function>
    void execute(Function&& f) const {
        boost::asio::execution::execute(inner_, [mutex = mutex_, f = std::forward<Function>(f)]() mutable {
            std::lock_guard<ConnectionMutex> lock(*mutex);
            std::move(f)();
        });
    }

    friend bool operator==(const LockedExecutor& a, const LockedExecutor& b) noexcept {
        return a.inner_ == b.inner_ && a.mutex_ == b.mutex_;
    }
    friend bool operator!=(const LockedExecutor& a, const LockedExecutor& b) noexcept { return !(a == b); }

private:
    template <typename>
    friend class LockedExecutor;

    Inner inner_;
    std::shared_ptr<ConnectionMutex> mutex_;
};

// Starts the writes of one connection from one thread outside the io_context, in order: right in
// the caller when the connection's mutex is free and no write handed over earlier is still
// pending, else queued behind those and run by one handler on the io_context (the caller never
// waits for a network thread's handler). One handler for the whole queue, because two handlers
// posted one after the other may be picked up by two network threads, and the second to be
// posted may win the mutex: a reply would overtake the one before it. `executor` must be the
// connection's LockedExecutor; `owner` is what the writes write to, kept alive while any of them
// waits; the queued writes hold no reference to it, so when the io_context stops before the drain
// runs, dropping the handler lets the owner, and with it the queue, go.
class OutsideWriter {
public:
    template <typename Executor, typename Write>
    void write(const Executor& executor, ConnectionMutex& mutex, std::shared_ptr<void> owner, Write write) {
        std::unique_lock<ConnectionMutex> lock(mutex, std::defer_lock);
        {
            std::lock_guard<std::mutex> guard(queueMutex_);
            if (draining_ || !lock.try_lock()) {
                pending_.push_back(std::move(write));
                if (!draining_) {
                    draining_ = true;
                    boost::asio::post(executor, [this, owner = std::move(owner)] { drain(); });
                }
                return;
            }
        }
        write();
    }

private:
    // Under the connection's mutex, on the io_context.
    void drain() {
        std::function<void()> current;
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(queueMutex_);
                if (pending_.empty()) {
                    draining_ = false;
                    break;
                }
                current = std::move(pending_.front());
                pending_.pop_front();
            }
            current();
        }
    }

    std::mutex queueMutex_;
    std::deque<std::function<void()>> pending_;
    bool draining_ = false;  // a drain is posted or running; it takes whatever is queued
};

}  // namespace transport
