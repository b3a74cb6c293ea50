/*
 * Joins a socket.io namespace by hand over a bare WebSocket, sends one frame of the caller's
 * choice and records how the connection ends. sendAsStranger runs the coroutine converse on a
 * private io_context, and converse reports through a reference to the outcome. An exception ends
 * the conversation, or else the time limit does.
 */
#include "tests/net/stranger_socket.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace net::test {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using asio::use_awaitable;

asio::awaitable<void> converse(std::uint16_t port, const std::string& frame, StrangerOutcome& out) {
    websocket::stream<beast::tcp_stream> ws(co_await asio::this_coro::executor);
    try {
        const asio::ip::tcp::endpoint server(asio::ip::make_address("127.0.0.1"), port);
        co_await beast::get_lowest_layer(ws).async_connect(server, use_awaitable);
        co_await ws.async_handshake("127.0.0.1:" + std::to_string(port), "/socket.io/?EIO=4&transport=websocket",
                                    use_awaitable);
        beast::flat_buffer buffer;
        co_await ws.async_read(buffer, use_awaitable);  // the Engine.IO open packet
        buffer.clear();
        co_await ws.async_write(asio::buffer(std::string("40")), use_awaitable);
        co_await ws.async_read(buffer, use_awaitable);  // the namespace's answer
        // An accepted join is answered by "40" and a JSON object; a refusal starts differently and
        // leaves joined false.
        out.joined = beast::buffers_to_string(buffer.data()).rfind("40{", 0) == 0;
        co_await ws.async_write(asio::buffer(frame), use_awaitable);
        for (;;) {  // pings or replies, until the server ends it
            buffer.clear();
            co_await ws.async_read(buffer, use_awaitable);
        }
    } catch (const boost::system::system_error& e) {
        // True for a WebSocket close, not for a connection that merely breaks off.
        out.closedByServer = e.code() == websocket::error::closed;
        out.error = e.code().message();
    }
}

}  // namespace

StrangerOutcome sendAsStranger(std::uint16_t port, const std::string& frame, std::chrono::seconds limit) {
    StrangerOutcome out;
    // Declared after out, so a suspended converse is destroyed while its reference is still valid.
    asio::io_context ioc;
    asio::co_spawn(ioc, converse(port, frame, out), asio::detached);
    ioc.run_for(limit);
    if (!ioc.stopped() && out.error.empty()) out.error = "no end within the time limit";
    return out;
}

}  // namespace net::test
