/*
 * Turns one entry of the gift catalogue into a GiftDetail and shows it as a cell with picture,
 * price and a gold frame for the chosen gift. GiftStore reads the entry with fromJson, keeps those
 * of the open tab and gives the record to Init, which fills the parts onAwake has built. Pictures
 * come from the sprite lists in GS, selected by type and index.
 */
#include "economy/gift_cell.h"

#include "economy/gift_store.h"
#include "screens/style.h"
#include "state/gs.h"

namespace {

// Returns a pointer into GS's own lists, not a copy, and null while there is no GS.
const std::vector<engine::SpritePtr>* spriteListFor(const std::string& type) {
    if (!GS::Inst) return nullptr;
    if (type == "car") return &GS::Inst->assets.carSprits;
    if (type == "drink") return &GS::Inst->assets.drinkSprits;
    return &GS::Inst->assets.foodSprits;
}

}  // namespace

// Missing fields become empty strings or 0. An entry without an index therefore takes the first
// picture of its list, and one without a type matches none of the store's tabs.
GiftDetail GiftDetail::fromJson(const nlohmann::json& entry) {
    GiftDetail d;
    d._id = STRING_ParseAndGetValue(entry, "_id", "");
    d.name = STRING_ParseAndGetValue(entry, "name", "");
    d.image = STRING_ParseAndGetValue(entry, "image", "");
    d.type = STRING_ParseAndGetValue(entry, "type", "");
    d.price = INT_ParseAndGetValue(entry, "price", 0);
    d.index = INT_ParseAndGetValue(entry, "index", 0);
    return d;
}

engine::SpritePtr GiftDetail::picture() const {
    const auto* list = spriteListFor(type);
    // The sign is tested before the cast, since -1 as size_t would be a huge number. A list of
    // five accepts 0 to 4.
    if (!list || index < 0 || static_cast<size_t>(index) >= list->size()) return nullptr;
    return (*list)[static_cast<size_t>(index)];
}

void GiftCell::onAwake() {
    setSize(kWidth, kHeight);
    // The frame is added first, so it lies under the button. The button is 6 smaller both ways,
    // which leaves a gold rim of 3 on each side when the frame is active.
    auto f = screens::addPanel(*this, "Frame", 0, 0, kWidth, kHeight, screens::palette::gold, 16);
    f->setActive(false);
    frame = f;
    auto button = addChild<engine::Button>("Buy");
    button->setSize(kWidth - 6, kHeight - 6);
    button->setColor(screens::palette::panelLight);
    button->setCornerRadius(14);
    button->setCommand("buy");
    button->onClick = [self = ref<GiftCell>()](const std::string&) {
        if (auto c = self.lock()) c->OnBuy();
    };
    auto img = button->addChild<engine::Image>("GiftImage");
    img->setLocalPosition(0, 16);
    img->setSize(96, 96);
    img->setPreserveAspect(true);
    // The picture lies on the button and must let presses through to it, as must the chip below.
    img->setRaycastTarget(false);
    giftImage = img;
    auto chip = button->addChild<engine::Image>("Chip");
    chip->setSprite(screens::optionalSprite("Economy/", "chip"));
    chip->setLocalPosition(-34, -52);
    chip->setSize(24, 24);
    chip->setRaycastTarget(false);
    // Without the chip art the image is hidden rather than left as a blank square; the price keeps
    // its place.
    if (!chip->sprite()) chip->setActive(false);
    price = screens::addLabel(*button, "Price", "", 12, -52, 76, 30, 22, screens::palette::gold);
}

// Call it after onAwake. The record is copied, so the caller's may go away. The picture is
// switched on or off by whether a sprite was found, so filling a cell again also corrects its
// visibility.
void GiftCell::Init(const GiftDetail& buddieDetail) {
    _detail = buddieDetail;
    if (auto p = price.lock()) p->setText(std::to_string(_detail.price));
    if (auto img = giftImage.lock()) {
        img->setSprite(_detail.picture());
        img->setActive(img->sprite() != nullptr);
    }
}

void GiftCell::OnBuy() {
    if (auto s = store.lock()) s->choose(*this);
}

// Changes this cell alone; GiftStore::choose goes through the others to keep a single frame lit.
void GiftCell::setChosen(bool chosen) {
    if (auto f = frame.lock()) f->setActive(chosen);
}
