#pragma once
// The browser build at /play/: its files with their content types, gzip where the browser takes
// it, ETags for revalidation and a Content-Security-Policy that lets the page reach only this
// server and its socket.
#include <memory>
#include <string>

#include "server/sio/socket_io_server.h"
#include "server/web/web_files.h"

namespace server::web {

class PlaySite {
public:
    // `files`: null when no folder is served (every request then gets a 404 that says so).
    // `socketAuthority`: the "host:port" the configuration document sends clients to.
    PlaySite(std::shared_ptr<const WebFiles> files, std::string socketAuthority);

    // Whether `path` (a request's, still encoded) is the site's: "/play" or under "/play/".
    static bool serves(const std::string& path);
    sio::HttpReply answer(const sio::HttpRequest& request) const;

private:
    std::string policyFor(const sio::HttpRequest& request, const WebFile* file) const;

    std::shared_ptr<const WebFiles> files_;
    std::string socketAuthority_;
};

}  // namespace server::web
