#pragma once
// The economy's steps of the lobby script (kiosks, demonstrations, screenshots): "buyN" presses
// Buy on the N-th pack of the open store, "pay" / "cancel" answer the payment sheet, "spin",
// "share" and "collect" work the roulette ("roulette" opens it), "convert" and "free" press the
// stores' buttons, "yes" / "no" the conversion, "watch" the free-diamonds screen, "gift" the
// extra gift, "mobile" / "crypto" choose a money form's page and "submit" sends it, and
// "Field=text" types into a field of the open form.
#include <string>

namespace economy {

bool PressStep(const std::string& step);

}  // namespace economy
