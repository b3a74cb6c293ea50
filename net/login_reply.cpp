/*
 * Turns a login reply into client state: the handler subscribed for GL copies the reply's fields
 * into the player profile in GS, writes the identity to the preferences, then either shows the
 * dashboard or asks to rejoin a table. The identity has to be stored before the session is read
 * back from the same preferences. The reconnection is ended last, after any rejoin request has
 * been handed over.
 */
#include "net/login_reply.h"

#include "engine/log.h"
#include "net/dispatcher.h"
#include "engine/preferences.h"
#include "net/reconnection.h"
#include "protocol/event_codes.h"
#include "state/gs.h"

namespace net {

namespace {

void storeIdentity(PlayerDetail& me) {
    auto& prefs = engine::Preferences::instance();
    // A reply after an automatic login carries no e-mail and may carry no social id: keep what
    // is stored rather than erasing the identity the next login is built from.
    if (!me.useremail) me.useremail = prefs.getString("_email", "");
    prefs.setInt("session", static_cast<int>(GameSession::FB));
    prefs.setString("_un", me.username);
    // Holds a value by now: the fallback above filled it, with "" when nothing was stored.
    prefs.setString("_email", *me.useremail);
    if (!me.fb_id.empty()) prefs.setString("_fid", me.fb_id);
    prefs.save();
}

void onLoginReply(GS& gs, Reconnection& reconnection, const Reply& reply) {
    const auto& d = reply.data;
    const std::string id = STRING_ParseAndGetValue(d, "_id", "");
    // Leaves before anything is written, so the profile, the preferences and the reconnection
    // phase stay as they were.
    if (id.empty()) {
        engine::Log::error("GS: login reply without \"_id\" ignored");
        return;
    }
    PlayerDetail& me = gs.player.myProfile;
    me._id = id;
    // A missing "fid" empties the id in the profile, while the stored "_fid" survives because
    // storeIdentity skips an empty one.
    me.fb_id = STRING_ParseAndGetValue(d, "fid", "");
    me.username = STRING_ParseAndGetValue(d, "un", "guest");
    me.userchips = LONG_ParseAndGetValue(d, "Chips", 0);
    me.userdiamonds = LONG_ParseAndGetValue(d, "Coins", 0);
    me.LevelInfo.levelNumber = INT_ParseAndGetValue(d, "lvc", 0);
    me.LevelInfo.ulplvlNumber = INT_ParseAndGetValue(d, "ulp", 0);
    me.LevelInfo.tlplvlNumber = INT_ParseAndGetValue(d, "tlp", 0);
    me.tonkcount = INT_ParseAndGetValue(d, "tonkcount", 0);
    me.profileUrl = STRING_ParseAndGetValue(d, "pp", "1");
    me.totalWin = INT_ParseAndGetValue(d, "hw", 0);
    me.totalPlay = INT_ParseAndGetValue(d, "thp", 0);

    storeIdentity(me);
    gs.player.isDailyBonus = INT_ParseAndGetValue(d, "dsbc", 0) == 1;
    gs.player.dailySpinBonus = INT_ParseAndGetValue(d, "spinOut", 0);
    // Reads back what storeIdentity has just written, so it must stay after that call.
    gs.player.session = engine::Preferences::instance().getInt("session", 0) == 2 ? GameSession::FB : GameSession::None;

    if (gs.screens.dashboardDataUI) gs.screens.dashboardDataUI();
    // A player logged in again in the middle of a game keeps the play screen here.
    if (gs.player.currentState != UIState::Play) gs.OpenScreenUI("Dashboard");

    bool rejoining = false;
    // Without the key nothing more is opened; with an empty value the dashboard opens even from
    // the play screen and the table is reset; with an id the table is rejoined.
    if (d.is_object() && d.contains("tbid")) {
        const std::string tbid = STRING_ParseAndGetValue(d, "tbid", "");
        if (!tbid.empty()) {
            if (gs.screens.enablePreloader) gs.screens.enablePreloader(10);
            gs.SocketHandler_OnSocketEmit(transport::en::RJT, nlohmann::json{{"_id", me._id}, {"tbid", tbid}});
            rejoining = true;
        } else {
            gs.OpenScreenUI("Dashboard");
            if (gs.screens.clearResetTable) gs.screens.clearResetTable(true);
        }
    }
    if (!rejoining && gs.player.isFromSplash && gs.screens.showInterstial) gs.screens.showInterstial();
    gs.player.isFromSplash = false;

    reconnection.loggedInAgain();
}

}  // namespace

// The handler keeps references to `gs` and `reconnection`, so both must live as long as the
// subscription held by `owner`.
void addLoginReplyCase(Dispatcher& dispatcher, GS& gs, Reconnection& reconnection, engine::Node& owner) {
    dispatcher.subscribe(transport::en::GL, owner,
                         [&gs, &reconnection](const Reply& reply) { onLoginReply(gs, reconnection, reply); });
}

}  // namespace net
