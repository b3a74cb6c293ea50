/*
 * Drives one Redis connection as a loop of asio handlers: resolve, connect, read and write, and
 * after a failure a pause and a new attempt. Replies carry no id, so they are matched to commands
 * purely by position, which is why bytes and callbacks are queued together. A failure goes through
 * lost(), which raises generation_ so that handlers still in flight from the old connection return
 * without touching the new one's state. Nothing here is locked; it relies on running on the
 * io_context's single thread.
 */
#include "server/bus/redis_link.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>
#include <random>

namespace server::bus {

namespace asio = boost::asio;
using asio::ip::tcp;

RedisLink::RedisLink(asio::io_context& io, Options options, Log log)
    : io_(io),
      options_(std::move(options)),
      log_(std::move(log)),
      resolver_(io),
      socket_(io),
      connectTimer_(io),
      retryTimer_(io),
      watchTimer_(io),
      backoff_(options_.backoffMin) {}

void RedisLink::start() {
    if (!stopped_) return;
    stopped_ = false;
    connect();
    watch();
}

// Raising generation_ comes first because cancelling does not recall a handler that is already
// queued to run. Waiting commands get their null reply before this returns; onDown is not called.
void RedisLink::stop() {
    stopped_ = true;
    ++generation_;
    boost::system::error_code ignored;
    socket_.close(ignored);
    resolver_.cancel();
    connectTimer_.cancel();
    retryTimer_.cancel();
    watchTimer_.cancel();
    up_ = false;
    failPending();
}

// A refused command runs `done` before this function returns, so callers must be ready for their
// callback to run inside the call. The byte limit counts what waits in queued_, not the batch the
// socket is writing.
void RedisLink::command(const std::vector<std::string>& args, Done done) {
    if (!up_ || pending_.size() >= options_.maxPending || queued_.size() >= options_.maxQueuedBytes) {
        if (done) done(nullptr);
        return;
    }
    queued_ += encodeCommand(args);
    pending_.push_back({std::move(done), Clock::now()});
    write(generation_);
}

void RedisLink::connect() {
    const uint64_t generation = ++generation_;
    resolver_.async_resolve(
        options_.address.host, std::to_string(options_.address.port),
        [this, generation](const boost::system::error_code& ec, const tcp::resolver::results_type& results) {
            if (generation != generation_) return;
            if (ec) return lost("cannot find " + options_.address.host + ": " + ec.message());
            socket_ = tcp::socket(io_);
            connectTimer_.expires_after(options_.connectTimeout);
            // Cancelling the timer can come too late, when its handler is already queued without
            // an error; the up_ check then keeps it from dropping a connection that was just made.
            connectTimer_.async_wait([this, generation](const boost::system::error_code& ec) {
                if (!ec && generation == generation_ && !up_) lost("no connection within the time allowed");
            });
            asio::async_connect(socket_, results,
                                [this, generation](const boost::system::error_code& ec, const tcp::endpoint&) {
                                    if (generation != generation_) return;
                                    connectTimer_.cancel();
                                    if (ec) return lost(ec.message());
                                    connected(generation);
                                });
        });
}

void RedisLink::connected(uint64_t generation) {
    boost::system::error_code ignored;
    socket_.set_option(tcp::no_delay(true), ignored);
    // A fresh parser, since half a reply left from the previous connection would be joined to the
    // first bytes of this one.
    parser_ = RespParser();
    // Set before the SELECT below, because command() refuses everything while up_ is false. SELECT
    // is queued before onUp runs, so whatever onUp sends follows it on the wire.
    up_ = true;
    read(generation);
    if (options_.address.db != 0)
        command({"SELECT", std::to_string(options_.address.db)}, [this](const RespValue* reply) {
            if (reply && reply->isError()) lost("the database cannot be chosen: " + reply->text);
        });
    if (!up_) return;
    backoff_ = options_.backoffMin;
    if (quiet_) log_("bus: " + options_.name + " connected again to " + options_.address.text());
    quiet_ = false;
    if (onUp) onUp();
}

void RedisLink::lost(const std::string& why) {
    if (stopped_) return;
    ++generation_;
    boost::system::error_code ignored;
    socket_.close(ignored);
    connectTimer_.cancel();
    const bool wasUp = up_;
    up_ = false;
    if (!quiet_)
        log_("bus: " + options_.name + " cannot use Redis at " + options_.address.text() + " (" + why +
             "); trying again until it answers");
    quiet_ = true;
    // up_ is already false here, so a callback that sends a new command is refused at once instead
    // of queueing it for a dead socket. onDown runs after these callbacks.
    failPending();
    if (wasUp && onDown) onDown();
    retryLater();
}

void RedisLink::retryLater() {
    // A callback or onDown run by lost() may have called stop().
    if (stopped_) return;
    // A little randomness keeps the nodes of a cluster from dialling back in step.
    static thread_local std::minstd_rand jitter(std::random_device{}());
    // With the default 50 ms the random part is 0 to 12 ms, so the first pause is 50 to 62 ms; the
    // base then goes 100, 200, 400, 800, 1600 and stays at 2000.
    const auto pause = backoff_ + std::chrono::milliseconds(jitter() % (backoff_.count() / 4 + 1));
    backoff_ = std::min(backoff_ * 2, options_.backoffMax);
    const uint64_t generation = generation_;
    retryTimer_.expires_after(pause);
    retryTimer_.async_wait([this, generation](const boost::system::error_code& ec) {
        if (!ec && generation == generation_ && !stopped_) connect();
    });
}

void RedisLink::read(uint64_t generation) {
    socket_.async_read_some(asio::buffer(readBuffer_),
                            [this, generation](const boost::system::error_code& ec, size_t length) {
                                if (generation == generation_) received(generation, ec, length);
                            });
}

void RedisLink::received(uint64_t generation, const boost::system::error_code& ec, size_t length) {
    if (ec) return lost(ec == asio::error::eof ? "Redis closed the connection" : ec.message());
    // The answers complete before a break still count, whatever the network's cuts.
    const bool intact = parser_.feed(std::string_view(readBuffer_.data(), length));
    while (std::optional<RespValue> value = parser_.next()) {
        answer(std::move(*value));
        // A callback may have dropped the link, as a refused SELECT does; the replies left belong
        // to the old connection and must not be matched to later commands.
        if (generation != generation_) return;
    }
    if (!intact) return lost("Redis sent what is not its protocol: " + parser_.error());
    read(generation);
}

void RedisLink::write(uint64_t generation) {
    // One write at a time, so that batches cannot interleave on the socket. Commands arriving
    // meanwhile gather in queued_ and leave together when the handler calls write() again;
    // writing_ stays put because asio reads from it until then.
    if (writingNow_ || queued_.empty() || generation != generation_) return;
    writingNow_ = true;
    writing_.swap(queued_);
    queued_.clear();
    asio::async_write(socket_, asio::buffer(writing_), [this, generation](const boost::system::error_code& ec, size_t) {
        if (generation != generation_) return;
        writingNow_ = false;
        writing_.clear();
        if (ec) return lost(ec.message());
        write(generation);
    });
}

void RedisLink::answer(RespValue value) {
    // A SUBSCRIBE confirmation is a three-item array too, but starts with "subscribe", so it goes
    // on to the callback of its command.
    if (options_.subscriber && value.kind == RespValue::Kind::Array && value.items.size() == 3 &&
        value.items[0].string() == "message") {
        if (onMessage) onMessage(value);
        return;
    }
    if (pending_.empty()) return lost("Redis answered what nobody asked");
    // Taken off the queue before it is called, because the callback may send commands or lose the
    // link, and both change pending_.
    Done done = std::move(pending_.front().done);
    pending_.pop_front();
    if (done) done(&value);
}

void RedisLink::watch() {
    if (stopped_) return;
    watchTimer_.expires_after(options_.pingEvery);
    watchTimer_.async_wait([this](const boost::system::error_code& ec) {
        if (ec || stopped_) return;
        // The front is the oldest command, so its age alone decides. With the defaults, checked
        // each second against 2000 ms, a silent Redis is dropped about 2 to 3 seconds after that
        // command was queued.
        if (up_ && !pending_.empty() && Clock::now() - pending_.front().sent > options_.replyTimeout)
            lost("no answer within " + std::to_string(options_.replyTimeout.count()) + " ms");
        else if (up_ && pending_.empty())
            // A quiet connection is asked now and then, so one Redis stopped answering is noticed.
            command({"PING"}, nullptr);
        watch();
    });
}

void RedisLink::failPending() {
    // Swapped out first, so callbacks that reach back into this link do not alter the deque being
    // walked.
    std::deque<Pending> failed;
    failed.swap(pending_);
    queued_.clear();
    writing_.clear();
    writingNow_ = false;
    for (Pending& p : failed)
        if (p.done) p.done(nullptr);
}

}  // namespace server::bus
