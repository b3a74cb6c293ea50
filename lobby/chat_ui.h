#pragma once
// ChatUI: the table's chat panel (the table's messages in a recycling list, a field to type and
// a send button) and the speech bubbles over the seats of the players who write. It lives with
// the table screen, hidden by scale between openings, and keeps one table's history: joining
// another table starts a fresh one.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/text.h"

// One variant of a chat cell: its object, the message text and the name line.
struct CHATOBJ {
    engine::Ref<engine::Node> obj;
    engine::Ref<engine::Text> cellTxt;
    engine::Ref<engine::Text> cellNameTxt;
};

// A row of the chat list, or (showCloudChat) a bubble over a seat. Variant 0 for other
// players' messages, variant 1 for the player's own (or, for bubbles, seats on the right).
class ChatCell : public engine::ScrollCell {
public:
    static constexpr float kRowWidth = 430;
    static constexpr float kBubbleWidth = 200;

    CHATOBJ cellArr[2];

    void ScrollCellIndex(int index);
    void showCloudChat(const nlohmann::json& data);

    void onAwake() override;

private:
    void build(float width);
    void show(int variant, const std::string& text, const std::string& nameLine, float width, float height);
};

class ChatUI : public engine::Node {
public:
    static inline engine::Ref<ChatUI> Inst;
    static constexpr int kCharacterLimit = 200;  // the server refuses longer lines

    // Where a seated player's bubble goes: the seat's position in the table screen's space and
    // its place around the table (posSeatIndex).
    struct SeatSpot {
        engine::Vec3 position;
        int posSeatIndex = 0;
    };
    // Filled by the table: the seat of a player id, if that player is seated.
    static inline std::function<std::optional<SeatSpot>(const std::string& userId)> seatOf;

    // Made with the table screen (under it).
    static std::shared_ptr<ChatUI> Create(engine::Node& tableScreen);

    engine::Ref<engine::Node> UI_;
    engine::Ref<engine::ScrollList> infinityScroll;
    engine::Ref<engine::InputField> chatInputField;
    engine::Ref<engine::Node> panelRect;
    engine::Vec3 originalPos{}, refPos{};
    bool isOriginal = false;
    nlohmann::json chatList = nlohmann::json::array();
    bool resetTap = false;
    std::string tableId;  // the table chatList belongs to

    // The table's chat button: the panel at once when this table's history is here, else a
    // request for it (the answer opens the panel).
    void OpenFromTable();
    void RefreshScroll(const nlohmann::json& obj);
    // The "chatHistory" answer, newest last: replaces the list and opens the panel.
    void OnHistory(const nlohmann::json& lines);
    void InitUI();
    void OnUIBtnClick(const std::string& str);
    void CloseUI();
    void ResetTAP() { resetTap = false; }
    void DisableScreen();
    void ResetChatHistory();
    bool isOpen() const;

    void onAwake() override;
    void onDestroy() override;

private:
    void append(const nlohmann::json& obj);
    void followTable();
    bool isFullScale() const;
};
