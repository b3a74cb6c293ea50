/*
 * Shows table chat in two forms: a panel that slides in from the right with the message list, and
 * short-lived bubbles at the seats. Messages enter singly through RefreshScroll or as a batch
 * through OnHistory; both store the raw JSON in chatList and raise bubbles, and list rows are read
 * back from chatList by index. The panel's scale marks it open (1) or shut (0), and resetTap
 * blocks its buttons while it slides. chatList belongs to the table named in tableId.
 */
#include "lobby/chat_ui.h"

#include <algorithm>

#include "engine/font_metrics.h"
#include "engine/tween.h"
#include "lobby/chat_cell_detail.h"
#include "protocol/event_codes.h"
#include "screens/popup_shell.h"
#include "screens/preloader.h"
#include "screens/style.h"
#include "state/gs.h"

namespace {

constexpr float kPanelW = 470, kPanelH = 600;
// The panel rests at the right edge of the table and waits beyond it.
const engine::Vec3 kRestPos{640 - kPanelW / 2 - 16, 0, 0};
// Half the panel is 235, so it rests centred at 389 with its right edge at 624, and waits at 915
// with its left edge at 680, 40 past the edge at 640.
const engine::Vec3 kAwayPos{640 + kPanelW / 2 + 40, 0, 0};

const engine::Color kBubble[2] = {engine::Color::rgba8(240, 244, 248), engine::Color::rgba8(214, 246, 214)};

}  // namespace

// ---- ChatCell

namespace {

constexpr float kTextSize = 17, kSmallestTextSize = 11;

int lineCount(const engine::Text& t) {
    std::vector<float> tops;
    for (const auto& run : t.layout())
        if (std::find(tops.begin(), tops.end(), run.top) == tops.end()) tops.push_back(run.top);
    return static_cast<int>(tops.size());
}

// Steps the size down from 17 to 11 until the lines fit, and leaves 11 when even that is too tall.
// The size is set before counting because the wrapping depends on it.
void fitText(engine::Text& t, float areaHeight) {
    for (float size = kTextSize; size >= kSmallestTextSize; size -= 1) {
        t.setFontSize(size);
        const float lh = engine::FontMetrics::current().lineHeight(size) * t.lineSpacing();
        if (static_cast<float>(lineCount(t)) * lh <= areaHeight + 0.5f) return;
    }
}

}  // namespace

void ChatCell::onAwake() {
    reuseIdentifier = "chat";
    build(kRowWidth);
}

// Builds both looks at once, hidden; show turns on one of them, so a recycled cell can change
// sides without being rebuilt.
void ChatCell::build(float width) {
    for (int v = 0; v < 2; ++v) {
        auto obj = screens::addPanel(*this, v == 0 ? "Other" : "Own", 0, 0, width, 45, kBubble[v], 14);
        obj->setRaycastTarget(false);
        auto name = screens::addPlainLabel(*obj, "NameTxt", 0, 0, width - 24, 16, 13, screens::palette::grey);
        auto text = screens::addPlainLabel(*obj, "CellTxt", 0, 0, width - 24, 30, kTextSize, screens::palette::dark,
                                           engine::TextAlign::UpperLeft);
        text->setBreakLongWords(true);  // a long address typed in one piece stays in its bubble
        cellArr[v] = {obj, text, name};
        obj->setActive(false);
    }
}

void ChatCell::show(int variant, const std::string& text, const std::string& nameLine, float width, float height) {
    for (int v = 0; v < 2; ++v)
        if (auto o = cellArr[v].obj.lock()) o->setActive(v == variant);
    const CHATOBJ& c = cellArr[variant];
    auto obj = c.obj.lock();
    if (!obj) return;
    // Own messages lean right, the others left.
    const float inset = width < kRowWidth ? 0 : 30;
    // The name line is a strip along the top; the text fills the rest (one line in the
    // smallest row, 45 high).
    const float h = height - 6;
    // For a height of 45, h is 39: the name strip is centred at 8.5 and spans 0.5 to 16.5, the
    // text is 17 high and spans -16.5 to 0.5, so the two just meet.
    obj->setSize(width - inset, h);
    obj->setLocalPosition(variant == 1 ? inset / 2 : -inset / 2, 0);
    if (auto n = c.cellNameTxt.lock()) {
        n->setText(nameLine);
        n->setSize(width - inset - 24, 16);
        n->setLocalPosition(0, h / 2 - 11);
        n->setAlignment(variant == 1 ? engine::TextAlign::MiddleRight : engine::TextAlign::MiddleLeft);
    }
    if (auto t = c.cellTxt.lock()) {
        t->setText(text);
        t->setSize(width - inset - 24, h - 22);
        t->setLocalPosition(0, -8);
    }
    setSize(width, height);
}

// The height must come from the same HeightFor that the list's itemLength uses, or the row would
// not match the space kept for it. An index out of range leaves the cell unchanged.
void ChatCell::ScrollCellIndex(int index) {
    auto chat = ChatUI::Inst.lock();
    if (!chat || index < 0 || index >= static_cast<int>(chat->chatList.size())) return;
    const ChatCellDetail d = ChatCellDetail::From(chat->chatList[static_cast<size_t>(index)]);
    const bool own = GS::Inst && d.userId == GS::Inst->player.myProfile._id;
    const std::string when = ChatCellDetail::LocalTimeText(d.time);
    show(own ? 1 : 0, d.msg, own ? when + "  You" : when + "  " + d.userName, kRowWidth,
         static_cast<float>(ChatCellDetail::HeightFor(d.msg)));
}

void ChatCell::showCloudChat(const nlohmann::json& data) {
    const ChatCellDetail d = ChatCellDetail::From(data);
    const float height = static_cast<float>(ChatCellDetail::HeightFor(d.msg));
    std::optional<ChatUI::SeatSpot> seat;
    if (ChatUI::seatOf) seat = ChatUI::seatOf(d.userId);
    if (seat) {
        setLocalPosition(seat->position);
        // The look depends on the seat here, not on who wrote: a posSeatIndex above 1 takes
        // variant 1, the rest variant 0.
        const int variant = seat->posSeatIndex > 1 ? 1 : 0;
        show(variant, d.msg, d.userName, kBubbleWidth, height);
        // The narrow bubble holds fewer characters a line than its height counts on: the text
        // takes a smaller size until its lines fit.
        if (auto t = cellArr[variant].cellTxt.lock()) fitText(*t, height - 6 - 22);
    } else {
        // Nobody seated wrote it: the bubble waits out its time unseen.
        setActive(false);
    }
    setSize(kBubbleWidth, height);
    invoke("Destroy", static_cast<float>(ChatCellDetail::BubbleSeconds(d.msg)), [this] { destroy(); });
}

// ---- ChatUI

std::shared_ptr<ChatUI> ChatUI::Create(engine::Node& tableScreen) { return tableScreen.addChild<ChatUI>("ChatUI"); }

void ChatUI::onAwake() {
    Inst = ref<ChatUI>();
    ResetChatHistory();
    auto click = [self = ref<ChatUI>()](const std::string& c) {
        if (auto s = self.lock()) s->OnUIBtnClick(c);
    };
    auto shell = screens::addPopup(*this, {.group = "UI",
                                           .backdrop = "",
                                           .panel = "PanelRect",
                                           .title = "Table chat",
                                           .w = kPanelW,
                                           .h = kPanelH,
                                           .onClose = click});
    UI_ = shell.group;
    auto panel = shell.panel;
    panel->setRaycastTarget(true);
    panel->setLocalPosition(kAwayPos);
    panelRect = panel;

    auto list = panel->addChild<engine::ScrollList>("InfinityScroll");
    list->setLocalPosition(0, 20);
    list->setSize(kPanelW - 24, kPanelH - 220);
    list->setColor(screens::palette::dark.withAlpha(0.35f));
    list->setCornerRadius(14);
    list->setSpacing(4);
    list->setPadding(6);
    list->itemCount = [self = ref<ChatUI>()] {
        auto s = self.lock();
        return s ? static_cast<int>(s->chatList.size()) : 0;
    };
    list->itemLength = [self = ref<ChatUI>()](int index) {
        auto s = self.lock();
        if (!s || index < 0 || index >= static_cast<int>(s->chatList.size())) return 45.0f;
        return static_cast<float>(
            ChatCellDetail::HeightFor(ChatCellDetail::From(s->chatList[static_cast<size_t>(index)]).msg));
    };
    list->cellForIndex = [](engine::ScrollList& view, int index) -> engine::ScrollCellPtr {
        auto cell = std::dynamic_pointer_cast<ChatCell>(view.dequeueCell("chat"));
        if (!cell) cell = engine::Node::create<ChatCell>("ChatCell");
        cell->ScrollCellIndex(index);
        return cell;
    };
    infinityScroll = list;

    auto field = screens::addInputField(*panel, "ChatInputField", -60, -kPanelH / 2 + 62, kPanelW - 150, 84,
                                        "Say something nice", 14);
    field->setMultiLine(true);
    field->setCharacterLimit(kCharacterLimit);
    field->onSubmit = [click](const std::string&) { click("send"); };
    chatInputField = field;
    screens::addButton(*panel, "SendBtn", "send", "Send", kPanelW / 2 - 68, -kPanelH / 2 + 62, 110, 84,
                       screens::palette::green, click, 26);
    // Needs the panel and group made above. The scale of 0 it sets makes CloseUI do nothing until
    // InitUI has run and filled in originalPos.
    DisableScreen();
}

void ChatUI::onDestroy() {
    // A newer ChatUI may have taken Inst already; clearing it regardless would cut that one off.
    if (Inst.lock().get() == this) Inst = {};
}

void ChatUI::ResetChatHistory() {
    chatList = nlohmann::json::array();
    tableId = GS::Inst ? GS::Inst->table._tbid : std::string();
    if (auto l = infinityScroll.lock()) l->reloadData();
}

// A message or history of another table than the one kept means the player moved on.
void ChatUI::followTable() {
    if (GS::Inst && GS::Inst->table._tbid != tableId) ResetChatHistory();
}

// With messages at hand the panel opens at once. Otherwise this just asks for the history, and
// OnHistory opens the panel when the answer comes.
void ChatUI::OpenFromTable() {
    followTable();
    if (!chatList.empty()) {
        InitUI();
        return;
    }
    if (Preloader::Inst) Preloader::Inst->EnablePreloader(10);
    if (GS::Inst) GS::Inst->SocketHandler_OnSocketEmit(transport::en::chatHistory, {{"lastId", ""}});
}

// The bubble is added beside ChatUI, not inside it, so it does not depend on the panel being open.
// History lines come through here as well and raise bubbles too.
void ChatUI::append(const nlohmann::json& obj) {
    chatList.push_back(obj);
    if (auto* parent = this->parent()) {
        auto bubble = parent->addChild<ChatCell>("CloudChat");
        // Under the panel: an open chat is read in its list, not through bubbles on top of it.
        bubble->setSiblingIndex(siblingIndex());
        bubble->showCloudChat(obj);
    }
}

void ChatUI::RefreshScroll(const nlohmann::json& obj) {
    // Comes first, so that a message from a new table is not wiped along with the old table's
    // lines.
    followTable();
    append(obj);
    auto list = infinityScroll.lock();
    if (!list) return;
    list->reloadData();
    // The newest line is the last: the list glides down to it.
    engine::Tween::value(list, 0.1f, 0, 0.3f, [l = engine::Ref<engine::ScrollList>(list)](float v) {
        if (auto s = l.lock()) s->setNormalizedPosition(v);
    });
}

void ChatUI::OnHistory(const nlohmann::json& lines) {
    // Replaces the kept lines, so a history that repeats them does not double them. An answer that
    // is not an array still opens the panel, empty.
    ResetChatHistory();
    if (lines.is_array())
        for (const auto& line : lines) append(line);
    if (auto list = infinityScroll.lock()) {
        list->reloadData();
        list->setNormalizedPosition(0);
    }
    InitUI();
}

// The scale stays 1 while the panel slides out and drops to 0 in DisableScreen, so this still
// holds during a close.
bool ChatUI::isFullScale() const {
    auto p = panelRect.lock();
    return p && p->localScale().x == 1;
}

bool ChatUI::isOpen() const {
    auto g = UI_.lock();
    return isFullScale() && g && g->alpha() > 0;
}

void ChatUI::InitUI() {
    auto panel = panelRect.lock();
    auto group = UI_.lock();
    if (!panel || !group) return;
    panel->setLocalScale(1);
    group->setActive(true);
    if (!isOriginal) {
        originalPos = kAwayPos;
        refPos = kRestPos;
        isOriginal = true;
    }
    // Stops a close still in progress, whose slide and fade would otherwise work against the
    // opening ones.
    panel->cancelTweens();
    group->cancelTweens();
    engine::Tween::alpha(group, 1, 0.5f)->setEasing(engine::Trans::Expo, engine::Ease::Out);
    engine::Tween::localMove(panel, refPos, 0.5f);
    resetTap = true;
    invoke("ResetTAP", 0.5f, [this] { ResetTAP(); });
}

void ChatUI::OnUIBtnClick(const std::string& str) {
    // Set for the 0.5 s of a slide in either direction, so a second click cannot send twice or
    // reverse the movement.
    if (resetTap) return;
    if (str == "send") {
        auto field = chatInputField.lock();
        std::string text = field ? field->text() : std::string();
        // The field is multi-line but a message goes out as one line: "hi", Enter, "all" is sent
        // as "hi all". Doing this before the blank test also makes a text of Enters and spaces
        // count as blank.
        std::replace(text.begin(), text.end(), '\n', ' ');
        // An Enter on an empty field is not a message for the whole table.
        if (text.find_first_not_of(' ') == std::string::npos) return;
        if (GS::Inst) GS::Inst->SocketHandler_OnSocketEmit(transport::en::sendMsg, {{"msg", text}});
        if (field) field->setText("");
        CloseUI();
    } else if (str == "close") {
        CloseUI();
    }
}

void ChatUI::CloseUI() {
    if (!isFullScale()) return;
    auto panel = panelRect.lock();
    auto group = UI_.lock();
    resetTap = true;
    panel->cancelTweens();
    group->cancelTweens();
    engine::Tween::localMove(panel, originalPos, 0.5f);
    // The panel is shut down when the fade completes, not before, or it would vanish without
    // sliding out.
    engine::Tween::alpha(group, 0, 0.5f)
        ->setEasing(engine::Trans::Expo, engine::Ease::Out)
        ->onComplete([self = ref<ChatUI>()] {
            if (auto s = self.lock()) s->DisableScreen();
        });
    invoke("ResetTAP", 0.5f, [this] { ResetTAP(); });
}

void ChatUI::DisableScreen() {
    if (auto p = panelRect.lock()) p->setLocalScale(0);
    if (auto g = UI_.lock()) g->setActive(false);
}
