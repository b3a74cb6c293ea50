#pragma once
// Starts one of the node scripts of this folder on a free loopback port and stops it again.
#include <sys/types.h>

#include <string>

namespace transport::test {

class NodePeer {
public:
    // `script` is a file name in tests/transport; `options` is handed over as argv[2].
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

// Where this folder lives in the source tree (TONK_SOURCE_DIR, set by CTest).
std::string sourceDir();

}  // namespace transport::test
