#pragma once
// FreechipUI: free diamonds for a watched video, opened from the diamond store. "watch" plays
// the rewarded video; the server's "VB" reward comes only once the video has granted it.
#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/ui/text.h"
#include "engine/ui/image.h"

class FreechipUI : public engine::Node {
public:
    static inline FreechipUI* Inst = nullptr;

    engine::Ref<engine::Node> _blurBG;
    engine::Ref<engine::Node> _Obj;

    static std::shared_ptr<engine::Node> Create(engine::Node& parent);
    void OnUIClick(const std::string& str);

    void onAwake() override;
    void onStart() override;
    void onDestroy() override;
    // The button shows how long until the next reward rather than refusing after a video.
    void update() override;

    engine::Ref<engine::Text> watchTxt;

private:
    bool closing_ = false;
};
