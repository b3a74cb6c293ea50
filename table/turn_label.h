#pragma once
// TurnLabel: a short-lived label that flies from a seat to the middle of the table, grows and
// fades on the way, and destroys itself when it arrives ("Time out!" when a turn runs out).
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class TurnLabel : public engine::Node {
public:
    using Template = std::function<std::shared_ptr<TurnLabel>(engine::Node& parent)>;
    static std::shared_ptr<TurnLabel> Create(engine::Node& parent);

    // The label pictures by index; ours are captions on a ribbon.
    static const std::array<std::string, 8> kCaptions;

    engine::Ref<engine::Image> _lbl;
    engine::Ref<engine::Text> _lblText;
    engine::Ref<engine::Node> _lblAlpha;

    void setLabel(int index);
    void MoveTransformTarget(float duration, engine::Vec3 _to);
    void LblAlpha(float val);
    void CompleteMove();

    void onAwake() override;
};
