/*
 * Builds a hidden score sheet once in onAwake and refills it from result JSON. SetDetail turns the
 * entries into Winner values, rebuilds the rows and picks the title, but leaves showing the sheet
 * to OpenScreen. The flag _isWinDecaler, set through showButtons, marks a game's final sheet: it
 * decides the fallback title, which controls show, and whether countDownToNextGame counts or just
 * closes. For a final sheet, showButtons(true) therefore has to come before those calls.
 */
#include "results/winner_ui.h"

#include <algorithm>

#include "protocol/event_codes.h"
#include "screens/popup_shell.h"
#include "screens/preloader.h"
#include "screens/style.h"
#include "state/gs.h"

namespace {

constexpr float kBoxW = 980, kBoxH = 620;
// The rows run from 150 down to -160. The next-game line, 34 high around -190, spans -173 to -207,
// just above the buttons' top edge at -214.
constexpr float kRowsTop = 150, kRowsHeight = 310;
// The next game's countdown, between the rows and the buttons.
constexpr float kNextGameY = -kBoxH / 2 + 120;
constexpr float kMaxRowH = 40;

}  // namespace

void WinnerUI::onAwake() {
    Inst = this;
    setSize(1280, 720);
    setLocalScale(0);
    // A score sheet's heading: a taller bar and a larger title, and no close button (the sheet
    // has its own way out).
    constexpr screens::PanelLook look{
        26, "TitleBar", 88, screens::palette::panelLight, screens::palette::gold, 38, 70, 60, "", 0, 0, 0, 0, false};
    auto shell = screens::addPopup(
        *this, {.backdrop = "Backdrop", .dim = 0.55f, .panel = "Rect", .w = kBoxW, .h = kBoxH, .look = look});
    auto box = shell.panel;
    auto t = shell.title;
    t->setRichText(false);
    title = t;

    render = [](engine::Node& parent) { return parent.addChild<WinPlayerRend>("WinPlayerRend"); };
    auto head = box->addChild<WinPlayerRend>("Header");
    head->setLocalPosition(0, kRowsTop + 40);
    for (auto& r : head->txt)
        if (auto text = r.lock()) {
            text->setBold(true);
            text->setColor(screens::palette::gold);
        }
    header = head;
    auto rowsParent = box->addChild<engine::Node>("Container");
    rowsParent->setSize(WinPlayerRend::kWidth, kRowsHeight);
    container = rowsParent;

    // The buttons hold a weak reference, so a click after the sheet is gone does nothing and the
    // handler doesn't keep its own owner alive.
    auto handler = [self = ref<WinnerUI>()](const std::string& c) {
        if (auto w = self.lock()) w->OnPlayingOptionClick(c);
    };
    btnNext = screens::addButton(*box, "BtnNext", "new", "Play again", -150, -kBoxH / 2 + 60, 240, 72,
                                 screens::palette::green, handler);
    btnExit = screens::addButton(*box, "BtnExit", "exit", "Leave table", 150, -kBoxH / 2 + 60, 240, 72,
                                 screens::palette::red, handler);
    // Shares its height on the sheet with the two buttons, so showButtons shows either this label
    // or them.
    waitingLbl =
        screens::addLabel(*box, "WaitingLbl", "", 0, -kBoxH / 2 + 60, kBoxW - 80, 50, 28, screens::palette::textDim);
    auto next = screens::addLabel(*box, "NextGameLbl", "", 0, kNextGameY, kBoxW - 80, 34, 24, screens::palette::text);
    next->setActive(false);
    nextGameLbl = next;
    showButtons(false);
}

void WinnerUI::onDestroy() {
    if (Inst == this) Inst = nullptr;
}

void WinnerUI::OpenScreen() { setLocalScale(1); }

// Hiding is by scale, so the rows and title stay in place until the next SetDetail. Stopping the
// countdown here keeps it from closing a sheet opened later.
void WinnerUI::closeScreen() {
    nextGame_.stop();
    if (auto l = nextGameLbl.lock()) l->setActive(false);
    setLocalScale(0);
}

std::string WinnerUI::nextGameLine(int seconds) {
    return "Next game starts in " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

void WinnerUI::countDownToNextGame(int seconds) {
    if (!_isWinDecaler || !isShown()) return closeScreen();
    // A repeated call restarts the count from the new number instead of running two routines on
    // one label.
    nextGame_.stop();
    nextGame_ = startRoutine(nextGameCountdown(seconds));
}

engine::Routine WinnerUI::nextGameCountdown(int seconds) {
    auto line = nextGameLbl.lock();
    if (line) line->setActive(true);
    // With 3 seconds the label reads 3, 2, 1, each for a second, and then the sheet closes; zero
    // or less skips the loop and closes without waiting.
    for (int left = seconds; left > 0; --left) {
        if (line) line->setText(nextGameLine(left));
        co_await engine::WaitRealSeconds{1};
    }
    // Clears the final-sheet flag, which closeScreen leaves as it is. closeScreen stands last
    // because it stops this very routine.
    showButtons(false);
    closeScreen();
}

// More than a visibility switch: RoundScreen reads the same flag to choose its countdown text and
// to decide whether it may close or refill this sheet.
void WinnerUI::showButtons(bool v) {
    _isWinDecaler = v;
    if (auto b = btnNext.lock()) b->setActive(v);
    if (auto b = btnExit.lock()) b->setActive(v);
    if (auto w = waitingLbl.lock()) w->setActive(!v);
}

std::vector<std::shared_ptr<WinPlayerRend>> WinnerUI::rows() const {
    std::vector<std::shared_ptr<WinPlayerRend>> out;
    for (auto& r : rows_)
        if (auto row = r.lock()) out.push_back(row);
    return out;
}

bool WinnerUI::isLocal(const Winner& w) const {
    // The empty check keeps an entry without an id from matching a profile whose id is also empty.
    return GS::Inst && !w.uid.empty() && w.uid == GS::Inst->player.myProfile._id;
}

std::string WinnerUI::shownName(const Winner& w) const { return isLocal(w) ? "You" : w.name; }

void WinnerUI::SetDetail(const nlohmann::json& _data) {
    auto parent = container.lock();
    if (!parent) return;
    for (auto& row : rows()) row->destroy();
    rows_.clear();

    std::vector<Winner> players;
    const auto pi = _data.is_object() ? _data.find("pi") : _data.end();
    if (pi != _data.end() && pi->is_array())
        for (const auto& entry : *pi)
            if (entry.is_object()) players.push_back(Winner::fromJson(entry));
    // Players past the fourth get no column, but the title search below still looks through all of
    // them.
    const int count = std::min(static_cast<int>(players.size()), WinPlayerRend::kColumns);

    // As many hand rows as the longest list of points: a player with more hands than the first
    // loses none of them, and a shorter list leaves its missing hands marked "-".
    size_t hands = 0;
    for (int c = 0; c < count; ++c) hands = std::max(hands, players[static_cast<size_t>(c)].pointsList.size());
    // The extra one is the total row. Five hands would allow 310 / 6 = 51.7 and are capped at 40;
    // ten hands get 310 / 11, about 28.2, so the rows still fit.
    const float rowH = std::min(kMaxRowH, kRowsHeight / static_cast<float>(hands + 1));
    // Runs once more than there are hands, so even a result without players has a total row and
    // all.back() below is valid.
    for (size_t h = 0; h <= hands; ++h) {
        auto row = render(*parent);
        row->setRowHeight(rowH);
        row->setLocalPosition(0, kRowsTop - rowH * (static_cast<float>(h) + 0.5f));
        row->SetPlayer(count);
        rows_.push_back(row);
    }
    if (auto head = header.lock()) head->SetPlayer(count);

    const auto all = rows();
    for (int c = 0; c < count; ++c) {
        const Winner& w = players[static_cast<size_t>(c)];
        if (auto head = header.lock()) head->SetPlayerName(c, shownName(w));
        for (size_t h = 0; h < hands; ++h) {
            if (auto label = all[h]->handsText.lock()) label->setText(std::to_string(h + 1));
            all[h]->SetPlayerScore(c, h < w.pointsList.size() ? fieldText(w.pointsList[h]) : "-");
        }
        auto& total = all.back();
        total->SetPlayerScore(c, std::to_string(w.totalPoints));
        if (auto label = total->handsText.lock()) label->setText("Total");
    }
    for (auto& r : all.back()->txt)
        if (auto t = r.lock()) {
            t->setBold(true);
            t->setColor(screens::palette::gold);
        }

    // The title names the game's winner, else the round's.
    const Winner* subject = nullptr;
    // Points into players, which must not change until the title is built.
    for (const auto& w : players)
        if (w.isWin) {
            subject = &w;
            break;
        }
    std::string line;
    if (!subject) {
        for (const auto& w : players)
            if (w.isRoundWinner) {
                subject = &w;
                break;
            }
        line = !subject            ? (_isWinDecaler ? "Game over" : "Round over")
               : isLocal(*subject) ? "You win this round"
                                   : shownName(*subject) + " wins this round";
    } else if (GS::Inst && GS::Inst->table._gameMode == GameMODE::Premium) {
        // A side effect besides the title: every call that reaches this branch adds the winnings
        // to the winner's seat, so refilling the sheet with the same result adds them again.
        if (table)
            if (auto seat = table->seatWithId(subject->uid)) seat->addChips(subject->winningChips);
        line = shownName(*subject) + " Won " + std::to_string(subject->winningChips) + " Chips";
    } else {
        line = shownName(*subject) + " Won this game";
    }
    if (auto t = title.lock()) t->setText(line);
}

void WinnerUI::OnPlayingOptionClick(const std::string& str) {
    // Drops the final-sheet state before acting on the choice; closeScreen at the end also stops a
    // running next-game countdown, so either choice ends it.
    showButtons(false);
    if (str == "new") {
        if (table) table->setPotText("0");
    } else if (str == "exit") {
        if (Preloader::Inst) Preloader::Inst->EnablePreloader(10);
        if (GS::Inst) GS::Inst->SocketHandler_OnSocketEmit(transport::en::LT, nlohmann::json::object());
    }
    closeScreen();
}
