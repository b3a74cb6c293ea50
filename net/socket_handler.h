#pragma once
// SocketHandler: the one connection between the client and the game server. Finds the server
// (configuration document or fixed address), fills GS::connection._config, connects, keeps a
// heartbeat, notices drops, reconnects and has the player logged in again (its reconnection).
// Every request leaves through SendData; every "res" message is decrypted if need be and handed to
// the Dispatcher.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/node.h"
#include "net/reconnection.h"
#include "net/socket_client.h"
#include "protocol/envelope.h"
#include "state/enums.h"

class SocketHandler : public engine::Node {
public:
    static inline SocketHandler* Inst = nullptr;

    std::unique_ptr<transport::SocketClient> socket;

    // ---- settings
    bool isDebugLog = false;
    bool isEncrypt = false;
    bool isDirect = false;
    ServerType _serverType = ServerType::Local;
    std::array<std::string, 3> chooseServer;
    std::array<std::string, 3> serverURL;

    // ---- heartbeat
    bool isPongReceived = false;
    int pingMissCounter = 0;

    // ---- getting the session back after a drop
    net::Reconnection reconnection;

    // The login request of a re-login (LoginUI::LoginUser); set by the assembly.
    std::function<void()> loginUser;

    explicit SocketHandler(std::unique_ptr<transport::SocketClient> client);
    ~SocketHandler() override;

    bool isSocketConnected() const;
    // Sends one envelope as "req", encrypted whole when isEncrypt; sent whatever the connection
    // state, the socket client decides what a send while down does.
    void SendData(const nlohmann::json& obj);
    void Connect();
    void Close();
    void ReLogin();

    // Socket event handlers.
    void TestOpen(const nlohmann::json& e);
    void TestError(const nlohmann::json& e);
    void TestClose(const nlohmann::json& e);
    void TestResponse(const nlohmann::json& e);
    void TestPong(const nlohmann::json& e);

    // Takes the decrypted configuration document: stores the Config, starts the maintenance
    // countdown when announced, builds the address, applies the version gate, then opens the
    // login screen and connects.
    void DataSplit(const nlohmann::json& data);
    void DirectConect();
    void Init();

    // The pause before the n-th repeat (0-based) of a configuration fetch that got no answer.
    static float retryPause(int attempt);

protected:
    void onAwake() override;
    void onStart() override;
    void update() override;
    void onQuit() override;
    void onDestroy() override;

private:
    engine::Routine Start();
    engine::Routine ChooseServer();
    engine::Routine ChooseServer1();
    engine::Routine CheckPingPong();
    engine::Routine ReInitSocket();
    void useConfigurationBody(const std::string& body);
    void connectTo(const std::string& address);
    void onDrop(const char* which);
    // Built per message: the settings and the key may change between two.
    transport::EnvelopeCodec envelopeCodec() const;

    bool initDone_ = false;
};
