#pragma once
// Self-signed certificates made for one test run by the openssl tool, for wss:// and https:// peers.
#include <filesystem>
#include <string>

namespace transport::test {

class TestCerts {
public:
    TestCerts();   // makes "good" (localhost and 127.0.0.1) and "other" (other.invalid only)
    ~TestCerts();  // removes the folder
    TestCerts(const TestCerts&) = delete;
    TestCerts& operator=(const TestCerts&) = delete;

    bool made() const { return made_; }
    std::string pem(const std::string& name) const { return (dir_ / (name + ".pem")).string(); }
    std::string key(const std::string& name) const { return (dir_ / (name + ".key")).string(); }
    // The "tls" option object the node peers take, as JSON text: {"tls":{"key":...,"cert":...}}.
    std::string peerOptions(const std::string& name) const;

private:
    std::filesystem::path dir_;
    bool made_ = false;
};

}  // namespace transport::test
