// Writes the sound pack: for every row of the sound table one record of
// sample rate (f32), channel count (u8), byte count (u64) and the 16-bit
// little-endian samples, channel after channel, stored reversed as a block.
// Every sound is made from its index, so each one differs from the others
// and the pack is the same on every run.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "audio/sound_table.h"
#include "packkit/pack_writer.h"

namespace {

constexpr double kEffectRate = 11025.0;
constexpr double kMusicRate = 16000.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Planar channels of one sound, values in [-1, 1].
struct Synth {
    double rate;
    std::vector<std::vector<double>> channels;
};

// Deterministic noise in [-1, 1).
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    double next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 23) - 1.0;
    }

private:
    uint32_t state_;
};

double semitones(double base, int steps) {
    return base * std::pow(2.0, steps / 12.0);
}

// Short attack, then an exponential fall to about -40 dB at the end.
double envelope(size_t i, size_t n, double rate) {
    const double t = static_cast<double>(i) / rate;
    const double attack = std::min(1.0, t / 0.005);
    return attack * std::exp(-4.6 * static_cast<double>(i) / static_cast<double>(n));
}

Synth effect(int index) {
    const double rate = kEffectRate;
    const double seconds = 0.08 + 0.03 * (index % 7) + 0.01 * (index % 3);
    const auto n = static_cast<size_t>(seconds * rate);
    const double base = semitones(196.0, (index * 7) % 37);
    std::vector<double> out(n);
    Noise noise(static_cast<uint32_t>(index));
    double low = 0.0;
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double env = envelope(i, n, rate);
        double v = 0.0;
        switch (index % 5) {
            case 0:  // tone with a touch of its octave
                v = std::sin(kTwoPi * base * t) + 0.3 * std::sin(kTwoPi * 2.0 * base * t);
                v /= 1.3;
                break;
            case 1: {  // noise burst, darker for higher indices
                const double keep = 0.1 + 0.8 * ((index / 5) % 8) / 8.0;
                low += keep * (noise.next() - low);
                v = low / std::sqrt(keep);
                break;
            }
            case 2: {  // major or minor triad
                const int third = (index / 5) % 2 == 0 ? 4 : 3;
                v = (std::sin(kTwoPi * base * t) + std::sin(kTwoPi * semitones(base, third) * t) +
                     std::sin(kTwoPi * semitones(base, 7) * t)) / 3.0;
                break;
            }
            case 3: {  // sweep up or down by an octave
                const double progress = static_cast<double>(i) / static_cast<double>(n);
                const double f = (index / 5) % 2 == 0 ? base * (1.0 + progress)
                                                      : base * (2.0 - progress);
                phase += kTwoPi * f / rate;
                v = std::sin(phase);
                break;
            }
            default: {  // pulse train
                const double pulses = 8.0 + (index % 11);
                v = std::fmod(t * pulses, 1.0) < 0.3 ? std::sin(kTwoPi * base * t) : 0.0;
                break;
            }
        }
        out[i] = 0.6 * env * std::clamp(v, -1.0, 1.0);
    }
    return {rate, {out}};
}

// The ordinal-th music row (0, 1, ...) as a two-second stereo loop: four
// chords of a progression on the left, their arpeggio on the right, each
// chord faded at its edges so the loop joins.
Synth music(int ordinal) {
    const double rate = kMusicRate;
    const double chordSeconds = 0.5;
    const auto chordFrames = static_cast<size_t>(chordSeconds * rate);
    // 5 and 12 share no factor, so the ten music rows get ten different keys.
    const double root = semitones(110.0, (ordinal * 5) % 12);
    static constexpr int kProgressions[4][4] = {
        {0, 5, 7, 0}, {0, 9, 5, 7}, {0, 3, 8, 10}, {0, 7, 9, 5}};
    const int(&steps)[4] = kProgressions[ordinal % 4];
    const int third = (ordinal / 4) % 2 == 0 ? 4 : 3;
    std::vector<double> left;
    std::vector<double> right;
    for (int chord = 0; chord < 4; ++chord) {
        const double f = semitones(root, steps[chord]);
        const double notes[3] = {f, semitones(f, third), semitones(f, 7)};
        for (size_t i = 0; i < chordFrames; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double edge = std::min({1.0, t / 0.02, (chordSeconds - t) / 0.02});
            const double pad = (std::sin(kTwoPi * notes[0] * t) + std::sin(kTwoPi * notes[1] * t) +
                                std::sin(kTwoPi * notes[2] * t)) / 3.0;
            const size_t note = (i * 4 / chordFrames) % 3;
            const double arp = std::sin(kTwoPi * 2.0 * notes[note] * t);
            left.push_back(0.5 * edge * pad);
            right.push_back(0.4 * edge * arp);
        }
    }
    return {rate, {left, right}};
}

Synth silence() {
    return {kEffectRate, {std::vector<double>(static_cast<size_t>(0.05 * kEffectRate), 0.0)}};
}

void appendRecord(PackWriter& pack, const Synth& sound) {
    std::vector<uint8_t> block;
    for (const auto& channel : sound.channels) {
        for (const double v : channel) {
            const auto s = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
            block.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) & 0xFF));
            block.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
        }
    }
    const auto rate = static_cast<float>(sound.rate);
    const auto channels = static_cast<uint8_t>(sound.channels.size());
    const auto byteCount = static_cast<uint64_t>(block.size());
    pack.addNumber(rate);
    pack.addNumber(channels);
    pack.addNumber(byteCount);
    // The block is stored reversed as a whole, like one number of its width.
    pack.record().appendNumber(block.data(), byteCount);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output pack8.zla>\n", argv[0]);
        return 2;
    }
    PackWriter pack(0);
    int musicRows = 0;
    for (int index = 0; index < kSoundCount; ++index) {
        if (index == kSilenceSound) {
            appendRecord(pack, silence());
        } else if (soundTable[static_cast<size_t>(index)].isMusic) {
            appendRecord(pack, music(musicRows++));
        } else {
            appendRecord(pack, effect(index));
        }
    }
    if (!pack.write(argv[1], true)) {
        std::fprintf(stderr, "pack8 error: unable to write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
