// Small services of GS: cipher, toasts, sounds, clipboard, the internet probe, the rewarded-video
// bonus and analytics events.
#include <memory>

#include "engine/audio.h"
#include "engine/log.h"
#include "platform/services.h"
#include "platform/social_login.h"
#include "protocol/cipher.h"
#include "protocol/event_codes.h"
#include "state/gs.h"

namespace {

// Where a routine waits for the answer of one GET request; the completion may outlive the routine.
struct PendingGet {
    bool done = false;
    transport::HttpResponse response;
};

}  // namespace

transport::Result<std::string> GS::AESEncrypt(const std::string& plainText) const {
    return transport::aesEncrypt(plainText, deployment.EncKeyString, deployment.EncIvString);
}

transport::Result<std::string> GS::AESDecrypt(const std::string& cipherText) const {
    return transport::aesDecrypt(cipherText, deployment.EncKeyString, deployment.EncIvString);
}

void GS::ShowToastMsg(const std::string& str, int duration) {
    platform::Services::current().toast->show(str, duration);
}

void GS::PlaySFX(int id) const {
    if (player.isSoundOn) engine::Audio::current().play(id);
}

void GS::setClipboard(const std::string& text) {
    ShowToastMsg("Copied.", 1);
    platform::Services::current().clipboard->setText(text);
}

engine::Routine GS::internetProbe() {
    connection.isReachable = internetAvail();
    for (;;) {
        auto pending = std::make_shared<PendingGet>();
        wiring.httpGet(deployment._internetCheckUrl, [pending](const transport::HttpResponse& response) {
            pending->response = response;
            pending->done = true;
        });
        while (!pending->done) co_await engine::NextFrame{};
        // Any answer at all means the way to the internet is open.
        connection.isReachable = pending->response.error.empty();
        co_await engine::WaitRealSeconds{connection.isReachable ? 3.0f : 1.0f};
    }
}

void GS::GetRewardBonus(int64_t _chips) { startRoutine(rewardBonus(_chips)); }

engine::Routine GS::rewardBonus(int64_t chips) {
    co_await engine::WaitRealSeconds{1};
    while (!readyToSend()) co_await engine::WaitRealSeconds{0.1f};
    // The server pays its own amount for a video, or refuses; its answer is what the player sees.
    SocketHandler_OnSocketEmit(transport::en::videoBonus, nlohmann::json{{"reward", chips}});
}

void GS::FabricCustomeEvents(const std::string& ename, const nlohmann::json* obj) {
    static const nlohmann::json kEmpty = nlohmann::json::object();
    const nlohmann::json& fields = obj && obj->is_object() ? *obj : kEmpty;
    if (!internetAvail() || !wiring.socialLogin || !wiring.socialLogin->isLoggedIn()) return;
    platform::SocialEventParams params;
    for (const auto& [key, value] : fields.items()) params.emplace_back(key, fieldText(value));
    wiring.socialLogin->logAppEvent(ename, params);
}

std::vector<engine::Vec3> GS::AddCurve(const std::vector<engine::Vec3>& points, int segmentsCount) {
    std::vector<engine::Vec3> curve;
    if (points.size() != 4 || segmentsCount < 1) return curve;
    if (segmentsCount == 1) return {points[0]};
    curve.reserve(static_cast<size_t>(segmentsCount));
    for (int i = 0; i < segmentsCount; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(segmentsCount - 1);
        curve.push_back(CalculateBezierPoint(t, points[0], points[1], points[2], points[3]));
    }
    return curve;
}

engine::Vec3 GS::CalculateBezierPoint(float t, engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2, engine::Vec3 p3) {
    const float u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}
