#include "state/gs.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "platform/services.h"

GS::GS() {
    wiring.httpGet = [](const std::string&, std::function<void(const transport::HttpResponse&)> done) {
        transport::HttpResponse none;
        none.error = "no HTTP client installed";
        done(none);
    };
}

GS::~GS() {
    // The check keeps a GS that has since taken over Inst from being cleared by the old one.
    if (Inst == this) Inst = nullptr;
}

void GS::onAwake() {
    Inst = this;
    // A table is watched more than it is touched: keep the screen awake for the whole run.
    platform::Services::current().screenSleep->setKeepScreenOn(true);
    connection._config = Config{};
    auto& prefs = engine::Preferences::instance();
    player.session =
        prefs.getInt("session", 0) == static_cast<int>(GameSession::FB) ? GameSession::FB : GameSession::None;
    player.isSoundOn = prefs.getInt("sound", 1) == 1;
    engine::Button::setClickSoundOn(player.isSoundOn);
    player.isVibrateOn = prefs.getInt("vibrate", 1) == 1;
    deployment._deviceType = "android";
}

void GS::onStart() {
    // The icon and the sprite lists come from the app's generated art, which the assembly
    // registers after creating GS and before the first frame.
    writeGameIcon();
    assets.Temp_pic.clear();
    for (const auto& name : engine::Resources::names("Avatar/"))
        if (auto sprite = engine::Resources::sprite("Avatar/", name)) assets.Temp_pic.push_back(sprite);
    assets.OriginalCard.clear();
    for (const auto& name : engine::Resources::names("Cards/"))
        if (auto sprite = engine::Resources::sprite("Cards/", name))
            assets.OriginalCard.push_back(CardSprite{name, sprite});
    player.myProfile = PlayerDetail{};
    startRoutine(internetProbe());
}

void GS::onPause() { saveSwitches(); }
void GS::onResume() { saveSwitches(); }
void GS::onQuit() { saveSwitches(); }

void GS::onDestroy() {
    if (Inst == this) Inst = nullptr;
}

void GS::saveSwitches() {
    auto& prefs = engine::Preferences::instance();
    prefs.setInt("vibrate", player.isVibrateOn ? 1 : 0);
    prefs.setInt("sound", player.isSoundOn ? 1 : 0);
    prefs.save();
}

// The user's own cache folder: a shared temporary folder would let another user's files stand in
// for ours (or stop us writing at all).
static std::filesystem::path defaultCacheFolder() {
    // A variable that is set but empty counts as absent, since it would give a relative path.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "tonk-table";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".cache" / "tonk-table";
    std::error_code ec;
    return std::filesystem::temp_directory_path(ec) / ("tonk-table-" + std::to_string(::getuid()));
}

void GS::writeGameIcon() {
    if (assets.gameIcon.empty()) return;
    std::error_code ec;
    std::filesystem::path folder = wiring.cacheFolder;
    if (folder.empty()) folder = defaultCacheFolder();
    std::filesystem::create_directories(folder, ec);
    const auto path = folder / "icon.png";
    // Written beside and renamed over, so a second client sharing the cache folder never reads
    // half an icon.
    auto temp = path;
    // Appended piece by piece: GCC 12's -Wrestrict misreads `"." + std::to_string(...)` here.
    temp += ".";
    temp += std::to_string(::getpid());
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(assets.gameIcon.data()),
                  static_cast<std::streamsize>(assets.gameIcon.size()));
        out.close();
        if (!out) {
            engine::Log::warning("GS: cannot write the game icon to ", temp.string());
            std::filesystem::remove(temp, ec);
            return;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        engine::Log::warning("GS: cannot write the game icon to ", path.string(), ": ", ec.message());
        std::filesystem::remove(temp, ec);
        return;
    }
    assets.GameIconPath = path.string();
}

void GS::OpenScreenUI(const std::string& str) {
    // Which screen the player sees, in the log: a headless run or a bug report can follow them.
    engine::Log::info("screen: ", str);
    OnOpenUI.raise(str);
}

bool GS::internetAvail() const { return platform::Services::current().reachability->reachable(); }
