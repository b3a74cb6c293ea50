#pragma once
// IMGLoader: the slot behind every player picture. It shows a built-in avatar ("U_" + number)
// or a picture downloaded from the web, with a turning spinner while it loads.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/bitmap.h"
#include "engine/node.h"
#include "engine/ui/image.h"

class IMGLoader : public engine::Node {
public:
    // Downloads larger than this, or slower than the time-out, fail (the spinner keeps turning).
    static constexpr std::size_t kMaxPictureBytes = 4 * 1024 * 1024;
    static constexpr int kTimeoutSeconds = 20;
    static constexpr int kMaxPictureSide = 4096;

    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Image> preloader;
    engine::Ref<engine::Node> _rectLoader;
    bool isLoaded = false;

    void LoadIMG(const std::string& url);
    // The picture shown now (null until one was set).
    engine::SpritePtr loadedPic() const;
    void ShowPreLoader(bool show);

    // PNG or JPEG bytes into a bitmap; null with the reason in `error` for anything else.
    static std::shared_ptr<engine::Bitmap> DecodePicture(const std::string& bytes, std::string& error);
    // How downloads are made: net::buildClientLink gives libcurl's, tests their own; with none a
    // web picture never arrives. Completions must arrive on the main thread.
    using Fetch =
        std::function<void(const std::string& url, std::function<void(bool ok, const std::string& body)> done)>;
    static void SetFetch(Fetch fetch);

    void onAwake() override;
    void onDisable() override;
    void update() override;

private:
    void showPicture(engine::SpritePtr sprite);
    void downloaded(std::uint64_t ticket, bool ok, const std::string& body);
    std::uint64_t ticket_ = 0;  // the download whose answer is still wanted
};
