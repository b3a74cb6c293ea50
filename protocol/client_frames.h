#pragma once
// The client's side of an Engine.IO 4 / Socket.IO 5 session, frame by frame: what each text frame
// from the server means and what answers it, apart from any socket. The desktop's and the
// browser's socket clients both read their frames through it.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "protocol/engine_io.h"

namespace transport {

// What the reader asks of the session it reads for. After fail() or finish() the session is over
// and reads nothing more.
class ClientFrameSink {
public:
    virtual ~ClientFrameSink() = default;
    virtual void send(std::string frame) = 0;                          // an answer to the server
    virtual void fail(std::string message) = 0;                        // a fault: the session ends
    virtual void finish(std::string reason) = 0;                       // the server ended it
    virtual void opened(const eio::OpenInfo& info) = 0;                // the Engine.IO handshake
    virtual void joined(std::string sid) = 0;                          // the namespace answered
    virtual void event(std::string name, nlohmann::json payload) = 0;  // a server event
    virtual bool connected() const = 0;                                // joined and not ended
};

class ClientFrameReader {
public:
    // One text frame from the server. Its first must be the Engine.IO open packet; the reader
    // answers it with the namespace CONNECT and pings with pongs.
    void read(std::string_view frame, ClientFrameSink& sink);

private:
    void readMessage(std::string_view text, ClientFrameSink& sink);
    bool opened_ = false;
};

}  // namespace transport
