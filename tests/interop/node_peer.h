#pragma once
// Starts a node script (a peer built on the npm packages of this folder) on a free loopback port
// and stops it again.
#include <sys/types.h>

#include <string>

namespace transport::test {

class NodePeer {
public:
    // `script` is a path from the source tree's root; `options` is handed over as argv[2].
    NodePeer(const std::string& script, const std::string& options = "{}");
    ~NodePeer();
    NodePeer(const NodePeer&) = delete;
    NodePeer& operator=(const NodePeer&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    const std::string& failure() const { return failure_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string failure_;
};

// The source tree's root (TONK_SOURCE_DIR, set by CTest).
std::string sourceDir();

}  // namespace transport::test
