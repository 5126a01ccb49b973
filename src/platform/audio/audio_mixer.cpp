/*
 * Keeps a fixed table of voices and mixes them into interleaved output under one mutex, so control
 * calls and the output thread's mix calls see the same table. play picks a slot and returns a
 * handle made of the slot and its generation. Every other control call resolves its handle through
 * find, which rejects a slot that has been reused since. mix zeroes the buffer, adds each active,
 * unpaused voice through mixVoice with linear interpolation, then limits the sum. The 16-bit mix
 * runs the float mix in chunks through a scratch buffer.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Handle layout: bits 0..7 hold the slot + 1 (0 marks a voice that ended
// before it started), bits 8..31 the slot's generation, which starts at 1,
// so no handle is ever 0 or kNoFreeVoice.
constexpr uint32_t kSlotBits = 8;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr uint32_t kGenerationMask = 0xFFFFFFu;

// slot + 1 must fit in the low 8 bits; with 64 voices the largest value stored there is 64.
static_assert(AudioMixer::kMaxVoices < kSlotMask);

constexpr float kRoundOffKnee = 0.75f;

// t in [0, 1) is the fraction between two source frames; t = 0.25 gives a + 0.25 * (b - a).
float lerp(float a, float b, double t) {
    return static_cast<float>(a + (b - a) * t);
}

}  // namespace

// A rate of 0 becomes 44100, and a channel count outside 1..2 is clamped (6 becomes 2); configure
// applies the same rules.
AudioMixer::AudioMixer(uint32_t outputRate, uint32_t outputChannels, bool roundOffClipping)
    : outputRate_(outputRate == 0 ? 44100 : outputRate),
      outputChannels_(std::clamp<uint32_t>(outputChannels, 1, 2)),
      roundOffClipping_(roundOffClipping) {}

void AudioMixer::configure(uint32_t outputRate, uint32_t outputChannels, bool roundOffClipping) {
    std::lock_guard lock(mutex_);
    outputRate_ = outputRate == 0 ? 44100 : outputRate;
    outputChannels_ = std::clamp<uint32_t>(outputChannels, 1, 2);
    roundOffClipping_ = roundOffClipping;
}

uint32_t AudioMixer::outputRate() const {
    std::lock_guard lock(mutex_);
    return outputRate_;
}

uint32_t AudioMixer::outputChannels() const {
    std::lock_guard lock(mutex_);
    return outputChannels_;
}

// A low byte of 0 marks the handles play returns for empty waves, so they never resolve. A handle
// resolves only while its slot is active with the same generation: (3 << 8) | 5 means voices_[4]
// at generation 3.
AudioMixer::Voice* AudioMixer::find(VoiceHandle voice) {
    const uint32_t slot = voice & kSlotMask;
    if (slot == 0 || slot > kMaxVoices) {
        return nullptr;
    }
    Voice& v = voices_[slot - 1];
    if (!v.active || v.generation != (voice >> kSlotBits)) {
        return nullptr;
    }
    return &v;
}

const AudioMixer::Voice* AudioMixer::find(VoiceHandle voice) const {
    // Goes through the non-const find, which only reads, so the const_cast changes nothing.
    return const_cast<AudioMixer*>(this)->find(voice);
}

VoiceHandle AudioMixer::play(std::shared_ptr<const AudioWaveData> wave, float volume,
                             bool paused) {
    std::lock_guard lock(mutex_);
    // Counted on every call, empty waves included, so startOrder grows with each start and the
    // oldest voice has the smallest value.
    ++startCounter_;
    if (!wave || wave->frames == 0) {
        // Nothing to hear: a handle that is already invalid, as for a voice
        // that ended at once.
        return static_cast<VoiceHandle>(((startCounter_ & (kGenerationMask - 1)) + 1)
                                        << kSlotBits);
    }
    // First choice is any inactive slot, lowest index first.
    Voice* chosen = nullptr;
    for (Voice& v : voices_) {
        if (!v.active) {
            chosen = &v;
            break;
        }
    }
    if (chosen == nullptr) {
        // When every slot is busy, the unprotected voice with the smallest startOrder is taken; if
        // all 64 are protected, none is chosen.
        for (Voice& v : voices_) {
            if (!v.protect && (chosen == nullptr || v.startOrder < chosen->startOrder)) {
                chosen = &v;
            }
        }
    }
    if (chosen == nullptr) {
        return kNoFreeVoice;
    }
    // Read before the reset clears it. The generation runs 1, 2, ... 0xFFFFFF and then back to 1,
    // never 0. The reset also clears position, looping and protect from the previous voice.
    const uint32_t generation = (chosen->generation % kGenerationMask) + 1;
    *chosen = Voice{};
    chosen->active = true;
    chosen->paused = paused;
    chosen->volume = volume;
    chosen->generation = generation;
    chosen->startOrder = startCounter_;
    chosen->wave = std::move(wave);
    const auto slot = static_cast<uint32_t>(chosen - voices_.data());
    // Slot index 4 at generation 3 gives (3 << 8) | 5 = 773.
    return (generation << kSlotBits) | (slot + 1);
}

void AudioMixer::stop(VoiceHandle voice) {
    // Declared before the lock, so it is destroyed after the lock is released, and a last
    // reference to the wave is freed outside the mutex.
    std::shared_ptr<const AudioWaveData> released;
    std::lock_guard lock(mutex_);
    if (Voice* v = find(voice)) {
        v->active = false;
        released = std::move(v->wave);
    }
}

void AudioMixer::stopAll() {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        v.active = false;
        v.wave.reset();
    }
}

void AudioMixer::setPause(VoiceHandle voice, bool paused) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(voice)) {
        v->paused = paused;
    }
}

bool AudioMixer::getPause(VoiceHandle voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = find(voice);
    return v != nullptr && v->paused;
}

void AudioMixer::setVolume(VoiceHandle voice, float volume) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(voice)) {
        v->volume = volume;
    }
}

void AudioMixer::setLooping(VoiceHandle voice, bool looping) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(voice)) {
        v->looping = looping;
    }
}

void AudioMixer::setProtectVoice(VoiceHandle voice, bool protect) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(voice)) {
        v->protect = protect;
    }
}

bool AudioMixer::isValidVoiceHandle(VoiceHandle voice) const {
    std::lock_guard lock(mutex_);
    return find(voice) != nullptr;
}

size_t AudioMixer::activeVoiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

// At 1.0 the headroom is 0.25 and tanh(1) ≈ 0.762, giving 0.75 + 0.25 * 0.762 ≈ 0.940; the min
// keeps rounding from going past 1.
float AudioMixer::roundOff(float sample) {
    const float magnitude = std::fabs(sample);
    if (magnitude <= kRoundOffKnee) {
        return sample;
    }
    // tanh has slope 1 at 0, so the curve joins the straight part without a
    // kink and approaches 1 from below.
    const float headroom = 1.0f - kRoundOffKnee;
    const float bent = kRoundOffKnee + headroom * std::tanh((magnitude - kRoundOffKnee) / headroom);
    return std::copysign(std::min(bent, 1.0f), sample);
}

void AudioMixer::mixVoice(Voice& voice, float* out, size_t frames, uint32_t channels,
                          uint32_t rate) {
    const AudioWaveData& wave = *voice.wave;
    // Source frames advanced per output frame. A 22050 Hz wave at 44100 Hz output steps 0.5, so
    // each source frame is heard about twice and the pitch is kept.
    const double step = static_cast<double>(wave.sampleRate) / rate;
    const auto length = static_cast<double>(wave.frames);
    const bool stereo = wave.channels > 1;
    for (size_t f = 0; f < frames; ++f) {
        if (voice.position >= length) {
            if (!voice.looping) {
                break;
            }
            // Brings a looping voice back into range and keeps the fractional overshoot: 100.5 in
            // a 100-frame wave becomes 0.5.
            voice.position = std::fmod(voice.position, length);
        }
        const auto i0 = static_cast<uint64_t>(voice.position);
        const double t = voice.position - static_cast<double>(i0);
        uint64_t i1 = i0 + 1;
        // At the last frame, the interpolation partner is frame 0 when looping; otherwise the last
        // frame is repeated.
        if (i1 >= wave.frames) {
            i1 = voice.looping ? 0 : i0;
        }
        const float left = lerp(wave.sample(0, i0), wave.sample(0, i1), t);
        // A mono wave feeds the same value to both sides.
        const float right = stereo ? lerp(wave.sample(1, i0), wave.sample(1, i1), t) : left;
        if (channels == 2) {
            out[2 * f] += left * voice.volume;
            out[2 * f + 1] += right * voice.volume;
        } else {
            // Mono output averages both sides, so a stereo wave keeps its level.
            out[f] += 0.5f * (left + right) * voice.volume;
        }
        voice.position += step;
    }
    // A voice that ran out ends in this same call, which frees its slot for play and invalidates
    // its handle.
    if (voice.position >= length && !voice.looping) {
        voice.active = false;
        voice.wave.reset();
    }
}

void AudioMixer::mix(float* out, size_t frames) {
    std::lock_guard lock(mutex_);
    const size_t count = frames * outputChannels_;
    // Voices add into the buffer, so it must start at zero.
    std::fill(out, out + count, 0.0f);
    for (Voice& v : voices_) {
        if (v.active && !v.paused) {
            mixVoice(v, out, frames, outputChannels_, outputRate_);
        }
    }
    for (size_t i = 0; i < count; ++i) {
        // Limiting acts on the summed mix, after every voice has been added, not on each voice.
        out[i] = roundOffClipping_ ? roundOff(out[i]) : std::clamp(out[i], -1.0f, 1.0f);
    }
}

void AudioMixer::mix(int16_t* out, size_t frames) {
    // Half the scratch floats make one chunk of 1024 frames, which still fits when stereo is
    // interleaved.
    const size_t chunk = scratch_.size() / 2;
    while (frames > 0) {
        const size_t now = std::min(frames, chunk);
        mix(scratch_.data(), now);
        const size_t count = now * outputChannels();
        // Samples in [-1, 1] scale to [-32767, 32767]: 0.5 gives 16383.5, which lround makes
        // 16384.
        for (size_t i = 0; i < count; ++i) {
            *out++ = static_cast<int16_t>(std::lround(scratch_[i] * 32767.0f));
        }
        frames -= now;
    }
}
