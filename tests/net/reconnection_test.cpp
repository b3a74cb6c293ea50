#include "net/reconnection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Phase = net::Reconnection::Phase;

enum class Step { Drop, Start, Relogin, LoginReply, LoginScreen };

void apply(net::Reconnection& r, Step step) {
    switch (step) {
        case Step::Drop: r.dropped(); break;
        case Step::Start: r.reconnecting(); break;
        case Step::Relogin: r.reloginSent(); break;
        case Step::LoginReply: r.loggedInAgain(); break;
        case Step::LoginScreen: r.leftToThePlayer(); break;
    }
}

// Each phase as the sequence of steps that reaches it from a fresh state.
const std::vector<Step>& pathTo(Phase phase) {
    static const std::vector<Step> online{}, dropped{Step::Drop}, reconnecting{Step::Drop, Step::Start},
        loggingIn{Step::Drop, Step::Start, Step::Relogin};
    switch (phase) {
        case Phase::Online: return online;
        case Phase::Dropped: return dropped;
        case Phase::Reconnecting: return reconnecting;
        case Phase::LoggingIn: return loggingIn;
    }
    return online;
}

struct TransitionCase {
    const char* name;
    Phase from;
    Step step;
    Phase to;
};

TEST(Reconnection, TransitionTable) {
    const TransitionCase cases[] = {
        {"a drop while online", Phase::Online, Step::Drop, Phase::Dropped},
        {"a second drop", Phase::Dropped, Step::Drop, Phase::Dropped},
        {"a drop while connecting again leaves the routine at work", Phase::Reconnecting, Step::Drop,
         Phase::Reconnecting},
        {"a drop loses the re-login with the session", Phase::LoggingIn, Step::Drop, Phase::Dropped},
        {"the routine starts after a drop", Phase::Dropped, Step::Start, Phase::Reconnecting},
        {"no routine starts without a drop", Phase::Online, Step::Start, Phase::Online},
        {"no second routine", Phase::LoggingIn, Step::Start, Phase::LoggingIn},
        {"connected again, the re-login goes out", Phase::Reconnecting, Step::Relogin, Phase::LoggingIn},
        {"a login while online is the player's own", Phase::Online, Step::Relogin, Phase::Online},
        {"a second login on the new connection", Phase::LoggingIn, Step::Relogin, Phase::LoggingIn},
        {"a re-login lost with a newer drop", Phase::Dropped, Step::Relogin, Phase::Dropped},
        {"the reply ends the re-login", Phase::LoggingIn, Step::LoginReply, Phase::Online},
        {"an early reply ends the reconnection", Phase::Reconnecting, Step::LoginReply, Phase::Online},
        {"the login screen takes over", Phase::LoggingIn, Step::LoginScreen, Phase::Online},
    };
    for (const auto& c : cases) {
        net::Reconnection r;
        for (Step s : pathTo(c.from)) apply(r, s);
        ASSERT_EQ(r.phase(), c.from) << c.name;
        apply(r, c.step);
        EXPECT_EQ(r.phase(), c.to) << c.name;
    }
}

struct QueryCase {
    Phase phase;
    bool linkLost, needsReconnecting, started, reloginPending, routineNeeded;
};

TEST(Reconnection, WhatEachPhaseAnswers) {
    const QueryCase cases[] = {
        {Phase::Online, false, false, false, false, false},
        {Phase::Dropped, true, true, false, false, false},
        {Phase::Reconnecting, true, false, true, false, true},
        {Phase::LoggingIn, true, false, true, true, false},
    };
    for (const auto& c : cases) {
        net::Reconnection r;
        for (Step s : pathTo(c.phase)) apply(r, s);
        const std::string name = "phase " + std::to_string(static_cast<int>(c.phase));
        ASSERT_EQ(r.phase(), c.phase) << name;
        EXPECT_EQ(r.linkLost(), c.linkLost) << name;
        EXPECT_EQ(r.needsReconnecting(), c.needsReconnecting) << name;
        EXPECT_EQ(r.reconnectionStarted(), c.started) << name;
        EXPECT_EQ(r.reloginPending(), c.reloginPending) << name;
        EXPECT_EQ(r.inProgress(), c.started || c.reloginPending) << name;
        EXPECT_EQ(r.routineStillNeeded(), c.routineNeeded) << name;
    }
}

}  // namespace
