// Writes started from outside the io_context leave in the order they were started, however busy
// the connection's network threads are.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "protocol/locked_executor.h"

namespace {

namespace asio = boost::asio;
using transport::ConnectionMutex;
using transport::LockedExecutor;
using transport::OutsideWriter;

// What a connection holds: its writer and what its writes wrote, in the order they ran.
struct Connection {
    OutsideWriter writer;
    std::vector<int> written;  // under the connection's mutex
};

TEST(OutsideWriter, WritesHandedOverToBusyNetworkThreadsKeepTheirOrder) {
    asio::io_context ioc;
    auto work = asio::make_work_guard(ioc);
    auto mutex = std::make_shared<ConnectionMutex>();
    const LockedExecutor<asio::io_context::executor_type> executor(ioc.get_executor(), mutex);
    auto connection = std::make_shared<Connection>();

    // The connection's own handlers keep the network threads and the mutex busy, so most writes
    // cannot start in the caller and are handed over.
    std::atomic<bool> busy{true};
    std::function<void()> churn = [&] {
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        if (busy) asio::post(executor, churn);
    };
    for (int i = 0; i < 4; ++i) asio::post(executor, churn);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back([&] { ioc.run(); });

    constexpr int kWrites = 20000;
    for (int i = 0; i < kWrites; ++i)
        connection->writer.write(executor, *mutex, connection, [c = connection.get(), i] { c->written.push_back(i); });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        {
            std::lock_guard<ConnectionMutex> lock(*mutex);
            if (connection->written.size() == kWrites) break;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the handed-over writes never ran";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    busy = false;
    work.reset();
    for (std::thread& t : threads) t.join();

    std::vector<int> inOrder(kWrites);
    for (int i = 0; i < kWrites; ++i) inOrder[static_cast<size_t>(i)] = i;
    EXPECT_EQ(connection->written, inOrder);
}

// A drain still queued when the io_context stops holds the connection, and dropping it frees the
// connection with its queue (no cycle through the queued writes).
TEST(OutsideWriter, AnUnrunDrainLetsItsConnectionGo) {
    std::weak_ptr<Connection> gone;
    {
        asio::io_context ioc;
        auto mutex = std::make_shared<ConnectionMutex>();
        const LockedExecutor<asio::io_context::executor_type> executor(ioc.get_executor(), mutex);
        auto connection = std::make_shared<Connection>();
        gone = connection;
        {
            std::lock_guard<ConnectionMutex> networkHolds(*mutex);
            // From another thread the mutex is busy, so both writes wait for a drain.
            std::thread outside([&] {
                for (int i = 0; i < 2; ++i)
                    connection->writer.write(executor, *mutex, connection,
                                             [c = connection.get(), i] { c->written.push_back(i); });
            });
            outside.join();
        }
        connection.reset();
        EXPECT_FALSE(gone.expired()) << "the queued drain holds the connection";
    }  // the io_context goes without running its handlers
    EXPECT_TRUE(gone.expired());
}

}  // namespace
