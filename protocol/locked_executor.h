#pragma once
// An Asio executor that runs every handler of one connection under that connection's mutex, so a
// thread outside the io_context (the game's main thread, the server's game thread) may take the
// same mutex and start a write itself. Asio performs the first write of an operation right in the
// starting call, so a message leaves at once instead of waiting for a network thread to wake up
// and pick it up; only the completion is run later, on the io_context.
// Like a strand it keeps one connection's handlers apart; unlike a strand a second thread waits
// for the mutex instead of queueing. Header-only and shared by the client's socket and the
// server's, so neither reaches into the other's room; included only by the files that use Beast.
#include <atomic>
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
        boost::asio::execution::execute(
            inner_, [mutex = mutex_, f = std::forward<Function>(f)]() mutable {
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
// pending, else handed to the io_context behind those (the caller never waits for a network
// thread's handler). `executor` must be the connection's LockedExecutor.
class OutsideWriter {
public:
    template <typename Executor, typename Write>
    void write(const Executor& executor, ConnectionMutex& mutex, Write write) {
        std::unique_lock<ConnectionMutex> lock(mutex, std::defer_lock);
        if (handedOver_ == 0 && lock.try_lock()) return write();
        ++handedOver_;
        boost::asio::post(executor, [this, write = std::move(write)]() mutable {
            --handedOver_;  // under the mutex: the caller sees 0 only once this write has started
            write();
        });
    }

private:
    std::atomic<int> handedOver_{0};
};

}  // namespace transport
