#include "app/art/sound_art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace art {

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// A repeatable noise source, so every run sounds (and tests) the same.
class Noise {
public:
    double next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(state_ >> 33) / double(1ULL << 31) * 2 - 1;
    }

private:
    uint64_t state_ = 0x2545f4914f6cdd1dULL;
};

std::vector<double> silence(double seconds) { return std::vector<double>(size_t(seconds * kRate), 0.0); }

// A tone with a few partials and an exponential decay, added at a start time.
void addBell(std::vector<double>& out, double start, double frequency, double decay, double level) {
    size_t from = size_t(start * kRate);
    for (size_t i = from; i < out.size(); ++i) {
        double t = double(i - from) / kRate;
        double env = std::exp(-t / decay) * std::min(1.0, t * 400);
        double s = std::sin(2 * kPi * frequency * t) + 0.4 * std::sin(2 * kPi * frequency * 2.01 * t) +
                   0.15 * std::sin(2 * kPi * frequency * 3.02 * t);
        out[i] += level * env * s;
    }
}

// A short knock of filtered noise (chips touching, a click).
void addKnock(std::vector<double>& out, Noise& noise, double start, double length, double level, double brightness) {
    size_t from = size_t(start * kRate), n = size_t(length * kRate);
    double low = 0;
    for (size_t i = 0; i < n && from + i < out.size(); ++i) {
        double t = double(i) / n;
        low += brightness * (noise.next() - low);
        out[from + i] += level * low * (1 - t) * (1 - t);
    }
}

engine::AudioClip finish(const std::vector<double>& wave) {
    engine::AudioClip clip;
    clip.sampleRate = kRate;
    double peak = 1e-9;
    for (double s : wave) peak = std::max(peak, std::fabs(s));
    double gain = std::min(1.0, 0.8 / peak);
    clip.samples.reserve(wave.size());
    for (double s : wave) clip.samples.push_back(int16_t(std::lround(std::clamp(s * gain, -1.0, 1.0) * 32767)));
    return clip;
}

}  // namespace

engine::AudioClip synthesiseSound(int id) {
    Noise noise;
    switch (id) {
        case 0: {  // click: a bright knock with a tiny tonal body
            auto w = silence(0.06);
            addKnock(w, noise, 0, 0.02, 1.0, 0.7);
            addBell(w, 0, 1800, 0.012, 0.3);
            return finish(w);
        }
        case 1: {  // spare: a soft upward blip
            auto w = silence(0.15);
            for (size_t i = 0; i < w.size(); ++i) {
                double t = double(i) / kRate;
                double f = 600 + 900 * t / 0.15;
                w[i] = std::sin(2 * kPi * f * t) * std::exp(-t / 0.05);
            }
            return finish(w);
        }
        case 2: {  // chips: a handful of clacks, close together
            auto w = silence(0.45);
            const double starts[] = {0.0, 0.045, 0.08, 0.13, 0.17, 0.24, 0.3};
            for (double s : starts) {
                addKnock(w, noise, s, 0.03, 0.8, 0.55);
                addBell(w, s, 3200 + 400 * std::sin(s * 50), 0.02, 0.25);
            }
            return finish(w);
        }
        case 3: {  // turn chime: two bell tones, a fifth apart
            auto w = silence(0.9);
            addBell(w, 0, 880, 0.25, 0.6);
            addBell(w, 0.14, 1318.5, 0.3, 0.6);
            return finish(w);
        }
        case 4: {  // card: a quick swish that rises and falls
            auto w = silence(0.14);
            double low = 0;
            for (size_t i = 0; i < w.size(); ++i) {
                double t = double(i) / w.size();
                low += 0.35 * (noise.next() - low);
                w[i] = low * std::sin(kPi * t) * std::sin(kPi * t);
            }
            return finish(w);
        }
        default: return {};
    }
}

}  // namespace art
