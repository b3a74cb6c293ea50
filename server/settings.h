#pragma once
// What one run of tonk-server is configured with: read from a JSON file at start, checked whole,
// immutable afterwards (the network threads read it without locks).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "server/economy/economy_settings.h"

namespace server {

struct ServerSettings {
    std::string host = "127.0.0.1";
    uint16_t port = 24760;  // below Linux's ephemeral range (32768-60999), where outgoing connections take ports
    // Host name the configuration document tells clients to connect to; empty means `host`.
    std::string publicHost;
    // Port the configuration document names, for clients that reach the server through a relay
    // or a TLS terminator listening elsewhere; 0 means the port the server listens on.
    uint16_t publicPort = 0;
    std::string proto = "http";
    // PEM certificate chain and private key: both set, the port serves https:// and wss:// only.
    std::string tlsCert;
    std::string tlsKey;

    bool isEncrypt = false;
    std::string EncKeyString;
    std::string EncIvString;

    int64_t newPlayerChips = 5000;
    int64_t newPlayerDiamonds = 0;
    int avatarCount = 12;
    double botWaitSeconds = 10;
    // How long a disconnected player keeps a seat, so a reconnecting client can rejoin.
    double seatHoldSeconds = 60;
    // Wrong private-table join codes a player, or an address, may send within the window before
    // "JPR" is refused until the window passes (a window of 0 turns the limit off).
    int joinCodeFailures = 5;
    double joinCodeWindowSeconds = 60;

    // The game: the gift and play-or-check choice (the client shows a fixed 15 s), the penalty of a
    // seat that checks, the pause per dealt card while clients animate the deal, a bot's thinking
    // time, whether other seats' cards travel by name, and a fixed shuffle seed (0: random). The
    // turn, countdown and next-round times are "STT", "RST" and "NRT" of `config`.
    double choiceSeconds = 15;
    int checkPenalty = 25;
    double dealCardSeconds = 0.12;
    double botMoveSeconds = 1.5;
    bool showOtherHands = false;
    uint64_t shuffleSeed = 0;

    int pingIntervalMs = 25000;
    int pingTimeoutMs = 20000;
    size_t maxPayload = 1000000;

    // What one connection may hold of the server. Requests handed to the game and not yet run:
    // at this many the server stops reading the connection until one is done. Bytes of replies
    // waiting to be written: past this the client is not reading and is dropped. Connections in
    // all (0: the descriptor limit less a reserve) and from one address (players behind one
    // carrier NAT share an address). Log lines a second per connection, the rest counted.
    int maxRequestsInFlight = 4;
    size_t maxWriteQueueBytes = 1 << 20;
    int maxConnections = 0;
    int maxConnectionsPerAddress = 256;
    int logLinesPerSecond = 5;
    // "plain" (a time and the text) or "json" (one object per line, see server/log_line.h).
    std::string logFormat = "plain";

    // The "config" object of the configuration document, passed on as written.
    nlohmann::json config = nlohmann::json::object();
    // Packs, the store key, prizes and limits of the economy ("economy").
    economy::EconomySettings economy;

    // The browser build served at /play/: the folder of tonk-client.html. Empty: the build's own
    // web folder when it exists (main() fills it in), else /play/ answers 404.
    std::string webRoot;

    // The node bus that joins this server to the others of a cluster: redis://HOST:PORT[/DB];
    // empty for a server on its own. A player's presence lasts busPresenceSeconds unrenewed (a
    // node that dies is forgotten after it); a request forwarded to another node waits
    // busRequestSeconds for the answer.
    std::string bus;
    double busPresenceSeconds = 15;
    double busRequestSeconds = 2;
    // How long a node's lease on a table lasts unrenewed (renewed every third of it): a dead
    // node's tables wait this long before another node takes them in.
    double tableLeaseSeconds = 6;
    // Where players, wallets and tables are kept: a postgresql:// URI, or an SQLite file's path.
    // Empty: the default file (main() fills it in); --db overrides it.
    std::string database;

    // The host name clients should dial.
    std::string advertisedHost() const;
    // The "proto" clients should use: "https" whenever this server speaks TLS itself.
    std::string advertisedProto() const;
    // A timer of `config` ("STT", "RST", "NRT") in seconds; `fallback` when absent or not a number.
    double configSeconds(const char* key, double fallback) const;
};

struct SettingsResult {
    ServerSettings settings;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

// Parses and checks a settings document; every problem names the offending key.
SettingsResult parseSettings(const std::string& text);
SettingsResult loadSettingsFile(const std::string& path);

}  // namespace server
