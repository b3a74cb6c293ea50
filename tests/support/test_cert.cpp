/*
 * Creates a folder under the system temp directory, has the openssl command write a key and a
 * self-signed certificate into it for each name, and deletes the folder on destruction. The
 * process id and a counter keep the folders of parallel runs and of several objects apart.
 */
#include "tests/support/test_cert.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace transport::test {

namespace {
std::atomic<int> folders{0};
}

TestCerts::TestCerts()
    : dir_(std::filesystem::temp_directory_path() /
           ("tonk-certs-" + std::to_string(getpid()) + "-" + std::to_string(folders++))) {
    std::filesystem::create_directories(dir_);
    made_ = true;
    for (const auto& [name, san] : {std::pair{"good", "subjectAltName=DNS:localhost,IP:127.0.0.1"},
                                    std::pair{"other", "subjectAltName=DNS:other.invalid"}}) {
        const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=tonk-test -addext '" +
                                std::string(san) + "' -keyout " + key(name) + " -out " + pem(name) + " 2>/dev/null";
        // If the run for "good" fails, && skips the one for "other" and made_ stays false.
        made_ = made_ && std::system(cmd.c_str()) == 0;
    }
}

TestCerts::~TestCerts() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string TestCerts::peerOptions(const std::string& name) const {
    return nlohmann::json{{"tls", {{"key", key(name)}, {"cert", pem(name)}}}}.dump();
}

}  // namespace transport::test
