#include "table/table_social.h"

#include "lobby/chat_ui.h"
#include "lobby/invite_ui.h"
#include "state/gs.h"
#include "table/play_ui.h"

namespace table {

namespace {

// A bubble sits beside its seat, towards the middle of the table, so it covers neither the
// seat's picture nor the hand.
constexpr float kBubbleBeside = 200;

std::optional<ChatUI::SeatSpot> seatSpot(const std::string& userId) {
    auto* play = PlayUI::Inst;
    if (!play || userId.empty()) return std::nullopt;
    auto seat = play->seatWithId(userId);
    if (!seat || !seat->activeInHierarchy()) return std::nullopt;
    const engine::Vec3 world = seat->position();
    const engine::Vec2 local = play->worldToLocal({world.x, world.y});
    const float side = local.x > 0 ? -kBubbleBeside : kBubbleBeside;
    return ChatUI::SeatSpot{{local.x + side, local.y, 0}, seat->posSeatIndex};
}

InviteUI::TableContext tableContext() {
    InviteUI::TableContext context;
    auto* play = PlayUI::Inst;
    if (!play) return context;
    if (auto code = play->privateTableText.lock()) context.joinCode = code->text();
    for (const auto& ref : play->Players_)
        if (auto seat = ref.lock()) context.seatedIds.push_back(seat->_player._id);
    return context;
}

}  // namespace

void buildTableSocial(GS&) {
    auto* play = PlayUI::Inst;
    if (!play) return;
    ChatUI::Create(*play);
    ChatUI::seatOf = &seatSpot;
    InviteUI::tableContext = &tableContext;
    play->openChatIfLoaded = [] {
        auto chat = ChatUI::Inst.lock();
        if (!chat) return false;
        // The panel opens at once with this table's lines, or asks for them itself.
        chat->OpenFromTable();
        return true;
    };
    play->invitePrefab = [](engine::Node& parent, const nlohmann::json& data) -> std::shared_ptr<engine::Node> {
        return InviteUI::Open(parent, data);
    };
}

}  // namespace table
