/*
 * Runs the diamond conversion form. The slider sets _diamond, from which both texts are rewritten,
 * and "yes" sends that number to the server. From then until an answer or a ten-second limit the
 * form is waiting and cannot send again. "No" still works while waiting: it plays the closing
 * animation and then destroys the form.
 */
#include "economy/convert_ui.h"

#include <cmath>

#include "net/dispatcher.h"
#include "protocol/event_codes.h"
#include "screens/popup_shell.h"
#include "screens/preloader.h"
#include "state/gs.h"

std::shared_ptr<engine::Node> ConvertUI::Create(engine::Node& parent) {
    return parent.addChild<ConvertUI>("ConvertUI");
}

void ConvertUI::onAwake() {
    Inst = this;
    // Taken once when the form opens; the slider's upper end and the "left" text both use this
    // figure, even if the balance changes meanwhile.
    MAXCoins = GS::Inst ? GS::Inst->player.myProfile.userdiamonds : 0;
    setSize(1280, 720);
    auto click = [self = ref<ConvertUI>()](const std::string& c) {
        if (auto s = self.lock()) s->OnUIClick(c);
    };
    auto shell = screens::addPopup(*this, {.group = "BlurBG",
                                           .dim = screens::kStoreDim,
                                           .rises = true,
                                           .panel = "Window",
                                           .title = "Convert diamonds",
                                           .w = 720,
                                           .h = 440,
                                           .look = screens::storeLook(screens::palette::blue),
                                           .onClose = click,
                                           .closeCommand = "no"});
    _blurBG = shell.group;
    _Obj = shell.part;
    auto window = shell.panel;
    screens::addIcon(*window, "Diamond", "diamond", -250, 80, 70, 70);
    screens::addIcon(*window, "Chips", "coins", 250, 80, 90, 76);
    screens::addLabel(*window, "Arrow", "->", 0, 80, 80, 60, 40, screens::palette::gold);
    auto main = screens::addLabel(*window, "MainTxt", "", 0, 10, 660, 70, 26);
    main->setRichText(false);
    _mainTxt = main;
    auto sub = screens::addLabel(*window, "SubTxt", "", 0, -40, 660, 36, 22, screens::palette::textDim);
    sub->setRichText(false);
    _subTxt = sub;
    auto slider = window->addChild<engine::Slider>("ConvertSlider");
    slider->setLocalPosition(0, -95);
    slider->setSize(520, 36);
    slider->setWholeNumbers(true);
    slider->onValueChanged = [self = ref<ConvertUI>()](float) {
        if (auto s = self.lock()) s->OnSliderValueChange();
    };
    _convertSlider = slider;
    screens::addButton(*window, "NoBtn", "no", "No", -130, -170, 200, 60, screens::palette::grey, click);
    yesBtn_ = screens::addButton(*window, "YesBtn", "yes", "Yes", 130, -170, 200, 60, screens::palette::green, click);
    // The answer to our request (whatever it says) lets the form be used again.
    if (auto* dispatcher = Dispatcher::Inst)
        dispatcher->subscribe(
            transport::en::DTOC, *this, [this](const Reply&) { setWaiting(false); }, Dispatcher::Replies::All);
}

void ConvertUI::onStart() {
    if (auto s = _convertSlider.lock()) {
        // The upper end is kept at 1 or more, so that with no diamonds the range does not end
        // below its start.
        s->setRange(1, static_cast<float>(std::max<int64_t>(1, MAXCoins)));
        s->setValueWithoutNotify(1);
    }
    // The value was set without a notification, so the texts are filled by this direct call.
    OnSliderValueChange();
    screens::riseIn(*this, _blurBG, _Obj);
}

void ConvertUI::onDestroy() {
    if (Inst == this) Inst = nullptr;
}

void ConvertUI::OnSliderValueChange() {
    auto s = _convertSlider.lock();
    // Without a slider the count falls back to 1.
    _diamond = s ? static_cast<int32_t>(std::floor(s->value())) : 1;
    // With a rate of 100, 3 diamonds give 300 chips, and 12 held leave 9. The count is widened to
    // 64 bits before multiplying, so a large conversion does not overflow 32 bits.
    const int64_t rate = GS::Inst ? GS::Inst->connection._config.diamondRate : 100;
    if (auto t = _mainTxt.lock())
        t->setText("Would you like to convert " + CountOf(_diamond, "diamond") + " to " +
                   CountOf(static_cast<int64_t>(_diamond) * rate, "chip") + "?");
    if (auto t = _subTxt.lock()) t->setText("You will have " + CountOf(MAXCoins - _diamond, "diamond") + " left.");
}

// Keeps the flag, the Yes button and the time limit in step. The limit frees the form after 10
// seconds if no answer comes; an earlier answer cancels it, so it cannot cut short a later
// request's wait.
void ConvertUI::setWaiting(bool on) {
    waiting_ = on;
    if (auto b = yesBtn_.lock()) b->setInteractable(!on);
    if (on) invoke("AnswerLimit", 10, [this] { setWaiting(false); });
    else cancelInvoke("AnswerLimit");
}

void ConvertUI::OnUIClick(const std::string& str) {
    if (closing_) return;
    if (str == "yes") {
        // One conversion at a time: a second press before the answer sends nothing.
        if (waiting_ || !GS::Inst) return;
        // Set before sending, so that the answer always finds the form already waiting.
        setWaiting(true);
        if (Preloader::Inst) Preloader::Inst->EnablePreloader(10);
        GS::Inst->SocketHandler_OnSocketEmit(transport::en::DTOC, {{"Coins", _diamond}});
    } else if (str == "no") {
        // Stays set until the form is destroyed, so clicks during the closing animation do
        // nothing.
        closing_ = true;
        screens::sinkOut(*this, _blurBG, _Obj, [this] { CloseScreen(); });
    }
}

void ConvertUI::CloseScreen() { destroy(); }
