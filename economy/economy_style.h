#pragma once
// The economy screens' shared pieces on top of the lobby's look: a money picture with a plain
// stand-in when the art is not loaded, the pop-up frame with its title bar and close button, the
// pop-up that rises from below, and the wallet update every credited answer carries.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ui/image.h"
#include "lobby/lobby_style.h"

namespace economy {

// "Economy/<name>" at (x, y) in a w x h box; a gold disc when the picture is missing.
std::shared_ptr<engine::Image> addIcon(engine::Node& parent, std::string nodeName, const std::string& sprite, float x,
                                       float y, float w, float h);
// A full-canvas dimmed backdrop that swallows taps, transparent at first: the screen's group,
// faded in through its alpha, with the screen's window as a child.
std::shared_ptr<engine::Image> addDimmedGroup(engine::Node& parent, std::string name);
// A rounded panel with a coloured title bar and a round close button (command "close").
std::shared_ptr<engine::Image> addWindow(engine::Node& parent, std::string name, const std::string& title, float w,
                                         float h, engine::Color bar, const lobby::ClickHandler& onClose,
                                         const std::string& closeCommand = "close");
// The moving part of a pop-up that rises from below the canvas: a child of the dimmed `group`,
// holding the window, parked below the canvas until riseIn().
std::shared_ptr<engine::Node> addRisingPart(engine::Node& group);
// Brings the part up with a bounce while the group fades in (0.5 s), run by `screen`.
void riseIn(engine::Node& screen, const engine::Ref<engine::Image>& group, const engine::Ref<engine::Node>& part);
// Sends the part down again while the group fades out; `closed` runs once it is out of sight.
void sinkOut(engine::Node& screen, const engine::Ref<engine::Image>& group, const engine::Ref<engine::Node>& part,
             std::function<void()> closed);
// The wallet totals of a server answer ("totalChips", "totalCoins"), when present, into the
// player's record, and the dashboard's header refreshed.
void applyWalletTotals(const nlohmann::json& data);

}  // namespace economy
