#pragma once
// One gift of the table's gift catalogue: its record as the server lists it (GiftDetail) and the
// store's cell that shows its picture and price and sends the choice (GiftCell).
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/bitmap.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

struct GiftDetail {
    std::string _id;
    std::string name;
    std::string image;
    std::string type;  // "car", "drink" or "food"
    int price = 0;
    int index = 0;  // the picture's place in the sprite list of its type

    static GiftDetail fromJson(const nlohmann::json& entry);
    // The gift's picture: entry `index` of GS's sprite list for its type (food for any other
    // type); null when the list has no such entry.
    engine::SpritePtr picture() const;
};

class GiftCell : public engine::Node {
public:
    static constexpr float kWidth = 124, kHeight = 150;

    engine::Ref<engine::Image> giftImage;
    engine::Ref<engine::Text> price;
    engine::Ref<engine::Image> frame;  // gold while this is the gift last sent
    GiftDetail _detail;
    // Set by the store that lists the cell: a press hands the cell to it.
    std::function<void(GiftCell&)> onChosen;

    void Init(const GiftDetail& buddieDetail);
    void OnBuy();
    void setChosen(bool chosen);

    void onAwake() override;
};
