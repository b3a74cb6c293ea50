#pragma once
// The lobby signed in and on the dashboard, with helpers to answer requests the way the server
// does, for the tests of the social screens.
#include "lobby_fixture.h"

#include <string>

class SocialLobbyTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        build();
        Preloader::Inst->DisableLoader();
        gs->player.myProfile._id = "me";
        gs->player.myProfile.username = "Ada";
        gs->player.myProfile.userchips = 5000;
        gs->deployment.androidAppLink = "https://store.example.org/tonk";
        social->setLoggedIn(true);
        gs->OpenScreenUI("Dashboard");
        advance(1);
    }

    // A success reply or push as tonk-server sends it.
    void reply(const std::string& en, const nlohmann::json& data) {
        push({{"en", en}, {"status", "success"}, {"message", ""}, {"data", data}});
    }
    void refuse(const std::string& en, const std::string& message) {
        push({{"en", en}, {"status", "error"}, {"message", message}, {"data", nlohmann::json::object()}});
    }
    // The text a label shows now.
    std::string textOf(const std::string& name, engine::Node* under = nullptr) const {
        auto t = under ? under->findDescendant<engine::Text>(name) : node<engine::Text>(name);
        return t ? t->text() : "<missing " + name + ">";
    }
    bool shown(const std::string& name, engine::Node* under = nullptr) const {
        auto n = under ? under->findDescendant(name) : node(name);
        return n && n->activeInHierarchy();
    }
    // Plays the click of a button found by name under `under`, as a tap would.
    void press(const std::string& name, engine::Node* under) {
        auto b = under->findDescendant<engine::Button>(name);
        ASSERT_TRUE(b) << name;
        b->click();
        scene->tick(1.0 / 60);
    }
};
