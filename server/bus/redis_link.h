#pragma once
// One connection to Redis on the bus's io_context (one thread): commands pipelined in order,
// each answered through its callback, and a connection that keeps coming back by itself. Nobody
// waits on it: a command while Redis is away, or past the bounded queue, fails at once (its
// callback gets no reply), and a Redis that stops answering is dropped after replyTimeout and
// dialled again with a growing pause.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "server/bus/bus_address.h"
#include "server/bus/resp.h"

namespace server::bus {

class RedisLink {
public:
    // `reply` is null when the command got no answer: Redis away, the queue full, or the
    // connection lost before the answer came.
    using Done = std::function<void(const RespValue* reply)>;
    using Log = std::function<void(const std::string&)>;

    struct Options {
        BusAddress address;
        std::string name;  // which link, in the log
        // A subscriber's connection: the "message" arrays it receives go to onMessage, not to a
        // command's callback.
        bool subscriber = false;
        size_t maxPending = 10000;
        size_t maxQueuedBytes = 16 << 20;
        std::chrono::milliseconds replyTimeout{2000};
        std::chrono::milliseconds connectTimeout{1000};
        std::chrono::milliseconds backoffMin{50};
        std::chrono::milliseconds backoffMax{2000};
        std::chrono::milliseconds pingEvery{1000};
    };

    RedisLink(boost::asio::io_context& io, Options options, Log log);
    RedisLink(const RedisLink&) = delete;
    RedisLink& operator=(const RedisLink&) = delete;

    // On the io_context's thread, like every call below.
    void start();
    void stop();
    void command(const std::vector<std::string>& args, Done done);
    bool up() const { return up_; }

    std::function<void()> onUp;    // connected (and the database chosen): the owner's setup goes here
    std::function<void()> onDown;  // was up, is not any more
    std::function<void(const RespValue& message)> onMessage;

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        Done done;
        Clock::time_point sent;
    };
    void connect();
    void connected(uint64_t generation);
    void lost(const std::string& why);
    void retryLater();
    void read(uint64_t generation);
    void received(uint64_t generation, const boost::system::error_code& ec, size_t length);
    void write(uint64_t generation);
    void answer(RespValue value);
    void watch();
    void failPending();

    boost::asio::io_context& io_;
    Options options_;
    Log log_;
    boost::asio::ip::tcp::resolver resolver_;
    boost::asio::ip::tcp::socket socket_;
    boost::asio::steady_timer connectTimer_;
    boost::asio::steady_timer retryTimer_;
    boost::asio::steady_timer watchTimer_;
    uint64_t generation_ = 0;  // a handler of an older connection finds it changed and does nothing
    bool stopped_ = true;
    bool up_ = false;
    bool quiet_ = false;  // the failure to reach Redis was logged; the retries are not
    std::chrono::milliseconds backoff_;
    RespParser parser_;
    std::deque<Pending> pending_;
    std::string queued_;   // commands not yet handed to the socket
    std::string writing_;  // what the socket is writing now
    bool writingNow_ = false;
    std::vector<char> readBuffer_ = std::vector<char>(64 * 1024);
};

}  // namespace server::bus
