/*
 * Builds and lays out a line of the score sheet from a label and a fixed set of text columns, all
 * made once in onAwake. SetPlayer then chooses how many columns show and centres them with the
 * label, while the setters fill texts by column index. onAwake has to run first, because the other
 * methods work on the references it stores.
 */
#include "results/win_player_rend.h"

#include <algorithm>

#include "screens/style.h"

namespace {
constexpr float kLabelW = 160;
// (900 - 160) / 4 gives 185, so the label and four columns fill the row's width exactly.
constexpr float kColumnW = (WinPlayerRend::kWidth - kLabelW) / WinPlayerRend::kColumns;
}  // namespace

void WinPlayerRend::onAwake() {
    setSize(kWidth, 40);
    auto label = screens::addLabel(*this, "HandsText", "", -kWidth / 2 + kLabelW / 2, 0, kLabelW, 40, 24,
                                   screens::palette::textDim);
    handsText = label;
    for (int i = 0; i < kColumns; ++i) {
        // Each text sits in its own column object, shown and hidden with it.
        auto column = addChild<engine::Node>("Column" + std::to_string(i));
        column->setLocalPosition(-kWidth / 2 + kLabelW + kColumnW * (static_cast<float>(i) + 0.5f), 0);
        column->setSize(kColumnW, 40);
        auto t = screens::addLabel(*column, "Text", "", 0, 0, kColumnW - 8, 40, 24, screens::palette::text);
        t->setRichText(false);
        txt.push_back(t);
    }
}

void WinPlayerRend::SetPlayer(int count) {
    setActive(true);
    // The label and the shown columns stand together in the middle of the sheet, whatever the
    // number of players.
    const float used = kLabelW + kColumnW * static_cast<float>(std::clamp(count, 0, kColumns));
    // With two players, used is 160 + 2 * 185 = 530: the label centres at -185, the columns at
    // -12.5 and 172.5.
    if (auto l = handsText.lock()) l->setLocalPosition(-used / 2 + kLabelW / 2, 0);
    for (int i = 0; i < static_cast<int>(txt.size()); ++i)
        if (auto t = txt[static_cast<size_t>(i)].lock())
            if (auto* column = t->parent()) {
                column->setActive(i < count);
                column->setLocalPosition(-used / 2 + kLabelW + kColumnW * (static_cast<float>(i) + 0.5f), 0);
            }
}

void WinPlayerRend::SetPlayerName(int index, const std::string& name) {
    // An index without a column is ignored.
    if (index < 0 || index >= static_cast<int>(txt.size())) return;
    if (auto t = txt[static_cast<size_t>(index)].lock()) t->setText(name);
}

void WinPlayerRend::SetPlayerScore(int index, const std::string& score) { SetPlayerName(index, score); }

void WinPlayerRend::setRowHeight(float height) {
    setSize(kWidth, height);
    // A height of 40 gives a font of 24; a height of 20 would give 12 and is raised to 14.
    const float font = std::clamp(height * 0.6f, 14.0f, 26.0f);
    if (auto l = handsText.lock()) {
        l->setSize(kLabelW, height);
        l->setFontSize(font);
    }
    for (auto& r : txt)
        if (auto t = r.lock()) {
            t->setSize(kColumnW - 8, height);
            t->setFontSize(font);
        }
}
