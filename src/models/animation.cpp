/*
 * Stores the keyframes of one animation as position, rotation and scale tracks per channel key,
 * and writes and reads them as a binary record. Every key passes through addKey, which warns on
 * out-of-order times, prunes the middle of three near-equal keys and raises duration. Bulk edits
 * such as removeKeysBetween, scaleTime, append and copyAs replay the keys of a copy through
 * forEachKey and addAnyKey, so the same rules apply to them. getBinary and load share one field
 * order: duration, channel count, then per channel its key, three counts and the keys, then the
 * name.
 */
#include "models/animation.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <type_traits>

#include "models/record_io.h"

using recordio::fits;
using recordio::get;
using recordio::put;

namespace {

// Three keys in a row closer than this count as one.
constexpr double kSameKeyDistance = 1e-7;
// Rotations of two animations closer than this per component are equal.
constexpr double kRotationTolerance = 1e-11;
// nextKeyTime looks for key times below this.
constexpr double kNoNextKey = 9999999.0;
// Bytes of one key in the record: a time and three or four components.
constexpr uint64_t kVectorKeyBytes = 4 * 8;
// Rotation keys are one double wider than vector keys because they hold w, x, y and z.
constexpr uint64_t kRotationKeyBytes = 5 * 8;
// Smallest channel entry: its key and three counts.
constexpr uint64_t kChannelHeaderBytes = 4 * 8;

double vectorDistance(const Vec3d& a, const Vec3d& b) {
    return (a - b).length();
}

bool exactlyEqual(const Vec3d& a, const Vec3d& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool within(const Quaternion& a, const Quaternion& b, double tol) {
    return std::abs(a.w - b.w) <= tol && std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol &&
           std::abs(a.z - b.z) <= tol;
}

bool readVector(BinaryData& b, Vec3d& v) {
    return get(b, v.x) && get(b, v.y) && get(b, v.z);
}

void putVector(BinaryData& b, const Vec3d& v) {
    put(b, v.x);
    put(b, v.y);
    put(b, v.z);
}

}  // namespace

template <typename Value, typename Distance>
void Animation::addKey(KeyTrack<Value>& keys, double time, const Value& value,
                       const char* kind, bool skipIdentical, Distance distance) {
    // With fewer than two keys there is nothing to check against, and the key is simply set.
    if (keys.size() >= 2) {
        auto last = std::prev(keys.end());
        // A time at or before the last key prints a warning but is still set. Only Vec3d tracks
        // that ask for skipIdentical return silently when the same time already holds an exactly
        // equal value.
        if (time <= last->first) {
            if constexpr (std::is_same_v<Value, Vec3d>) {
                auto same = keys.find(time);
                if (skipIdentical && same != keys.end() && exactlyEqual(same->second, value)) {
                    return;
                }
            }
            std::cerr << "Animation error: " << kind
                      << " keys are not being added chronologically, "
                      << "this likely will cause critical keys to be dropped" << std::endl;
        } else {
            // When the last key and the one before it both lie within kSameKeyDistance of the new
            // value, the last key is erased. Example: keys at 0 and 1 both hold (0,0,0); adding
            // (0,0,0) at 2 leaves only the keys at 0 and 2.
            auto before = std::prev(last);
            if (distance(last->second, value) < kSameKeyDistance &&
                distance(before->second, value) < kSameKeyDistance) {
                keys.erase(last);
            }
        }
    }
    keys.set(time, value);
    raiseDuration(time);
}

void Animation::raiseDuration(double time) {
    if (time > duration) {
        duration = time;
    }
}

void Animation::addPositionKey(uint64_t channelKey, double time, const Vec3d& value) {
    // Only position tracks skip an exact duplicate silently; scale and rotation keys at an earlier
    // time always warn.
    addKey(channels[channelKey].positionKeys, time, value, "position", true, vectorDistance);
}

void Animation::addScaleKey(uint64_t channelKey, double time, const Vec3d& value) {
    addKey(channels[channelKey].scaleKeys, time, value, "scale", false, vectorDistance);
}

void Animation::addRotationKey(uint64_t channelKey, double time, const Quaternion& value) {
    addKey(channels[channelKey].rotationKeys, time, value, "rotation", false,
           [](const Quaternion& a, const Quaternion& b) { return a.distance(b); });
}

// Any kind other than Position is treated as scale.
void Animation::addVectorKey(KeyKind kind, uint64_t channelKey, double time, const Vec3d& value) {
    if (kind == KeyKind::Position) {
        addPositionKey(channelKey, time, value);
    } else {
        addScaleKey(channelKey, time, value);
    }
}

template <typename Fn>
void Animation::forEachKey(Fn fn) const {
    for (const auto& [key, channel] : channels) {
        for (const auto& [t, v] : channel.positionKeys) {
            fn(key, t, v, KeyKind::Position);
        }
        for (const auto& [t, q] : channel.rotationKeys) {
            fn(key, t, q, KeyKind::Position);
        }
        for (const auto& [t, v] : channel.scaleKeys) {
            fn(key, t, v, KeyKind::Scale);
        }
    }
}

const AnimationChannel* Animation::findChannel(uint64_t channelKey) const {
    auto it = channels.find(channelKey);
    return it == channels.end() ? nullptr : &it->second;
}

bool Animation::removeChannel(uint64_t channelKey) {
    return channels.erase(channelKey) > 0;
}

// A missing channel is created with one position key at 0 that holds offset. Otherwise offset is
// added in place to every position key, bypassing addKey, so neither duration nor pruning is
// affected. Returns true in both cases.
bool Animation::translateChannel(uint64_t channelKey, const Vec3d& offset) {
    auto it = channels.find(channelKey);
    if (it == channels.end()) {
        addPositionKey(channelKey, 0.0, offset);
        return true;
    }
    for (auto& [t, v] : it->second.positionKeys) {
        v = v + offset;
    }
    return true;
}

// Mirrors translateChannel for rotations: each existing key is multiplied on the right by r and
// renormalised in place.
bool Animation::rotateChannel(uint64_t channelKey, const Quaternion& r) {
    auto it = channels.find(channelKey);
    if (it == channels.end()) {
        addRotationKey(channelKey, 0.0, r);
        return true;
    }
    for (auto& [t, q] : it->second.rotationKeys) {
        q = q * r;
        q.normalize();
    }
    return true;
}

// A missing channel is left untouched.
void Animation::scaleChannel(uint64_t channelKey, const Vec3d& factors) {
    auto it = channels.find(channelKey);
    if (it == channels.end()) {
        return;
    }
    // The keys are moved out and re-added in time order through addScaleKey, so the scaled values
    // go through pruning without any out-of-order warning.
    const VectorKeys old = std::move(it->second.scaleKeys);
    it->second.scaleKeys.clear();
    for (const auto& [t, v] : old) {
        addScaleKey(channelKey, t, Vec3d(v.x * factors.x, v.y * factors.y, v.z * factors.z));
    }
}

void Animation::scaleAllChannels(const Vec3d& factors) {
    // Key times do not change, so the duration stays as it was.
    for (auto& entry : channels) {
        scaleChannel(entry.first, factors);
    }
}

// For each track with at least two keys, appends its last value at the current duration, unless a
// key already sits there, and its first value at duration + blendTime. Each track therefore ends
// on its first value.
void Animation::closeLoop(double blendTime) {
    // Read once because the keys added below raise duration to end + blendTime, and every track
    // must close at the same end.
    const double end = duration;
    for (auto& entry : channels) {
        // Plain names: clang before 16 cannot capture a structured binding.
        const uint64_t key = entry.first;
        AnimationChannel& channel = entry.second;
        auto closeVectors = [&](VectorKeys& keys, KeyKind kind) {
            if (keys.size() < 2) {
                return;
            }
            const Vec3d first = keys.begin()->second;
            const Vec3d last = keys.rbegin()->second;
            if (keys.find(end) == keys.end()) {
                addVectorKey(kind, key, end, last);
            }
            addVectorKey(kind, key, end + blendTime, first);
        };
        closeVectors(channel.positionKeys, KeyKind::Position);
        if (channel.rotationKeys.size() >= 2) {
            const Quaternion first = channel.rotationKeys.begin()->second;
            const Quaternion last = channel.rotationKeys.rbegin()->second;
            if (channel.rotationKeys.find(end) == channel.rotationKeys.end()) {
                addRotationKey(key, end, last);
            }
            addRotationKey(key, end + blendTime, first);
        }
        closeVectors(channel.scaleKeys, KeyKind::Scale);
    }
}

// Keys at or after from move to t - by, and the other keys stay put. The moves bypass addKey, so
// nothing is pruned and no warning is printed.
void Animation::shiftKeys(double from, double by) {
    auto shift = [&](auto& keys) {
        std::remove_reference_t<decltype(keys)> moved;
        for (const auto& [t, v] : keys) {
            // Source keys come in time order, so a later key that lands on a taken time overwrites
            // it. Example: from 2, by 1 turns keys at 1, 2 and 3 into 1 (holding the old value at
            // 2) and 2 (holding the old value at 3).
            moved[t >= from ? t - by : t] = v;
        }
        keys = std::move(moved);
    };
    // The duration follows the keys: the greatest key time after the move.
    double latest = 0.0;
    for (auto& entry : channels) {
        AnimationChannel& channel = entry.second;
        shift(channel.positionKeys);
        shift(channel.rotationKeys);
        shift(channel.scaleKeys);
        for (const auto* keys : {&channel.positionKeys, &channel.scaleKeys}) {
            if (!keys->empty()) {
                latest = std::max(latest, keys->rbegin()->first);
            }
        }
        if (!channel.rotationKeys.empty()) {
            latest = std::max(latest, channel.rotationKeys.rbegin()->first);
        }
    }
    duration = latest;
}

// Keys with from <= t <= to are dropped. Emptied channels keep their entries. Duration becomes the
// latest kept key time, and replaying through addKey may prune further middle keys.
void Animation::removeKeysBetween(double from, double to) {
    const Animation old = *this;
    duration = 0.0;
    for (auto& entry : channels) {
        entry.second = AnimationChannel{};
    }
    old.forEachKey([&](uint64_t key, double t, const auto& value, KeyKind kind) {
        if (t < from || t > to) {
            addAnyKey(key, t, value, kind);
        }
    });
}

// Example: factor 2 moves a key at 1.5 to 3.0. Duration becomes the latest scaled key time, which
// equals old duration × factor only when a key sat at the old duration.
void Animation::scaleTime(double factor) {
    const Animation old = *this;
    duration = 0.0;
    for (auto& entry : channels) {
        entry.second = AnimationChannel{};
    }
    old.forEachKey([&](uint64_t key, double t, const auto& value, KeyKind kind) {
        addAnyKey(key, t * factor, value, kind);
    });
}

void Animation::append(const Animation& other) {
    // Without the copy, appending an animation to itself would walk channels while keys are being
    // added to them.
    const Animation source = other;  // other may be this animation
    // The extra 1e-5 keeps other's key at 0 just past the current end instead of on it: with
    // duration 2 it lands at 2.00001.
    const double offset = duration + 1e-5;
    source.forEachKey([&](uint64_t key, double t, const auto& value, KeyKind kind) {
        addAnyKey(key, t + offset, value, kind);
    });
}

// The copy's duration is rebuilt from its key times, so a setDuration value beyond the last key is
// not carried over.
std::unique_ptr<Animation> Animation::copyAs(const std::string& newName) const {
    auto copy = std::make_unique<Animation>();
    copy->name = newName;
    forEachKey([&](uint64_t key, double t, const auto& value, KeyKind kind) {
        copy->addAnyKey(key, t, value, kind);
    });
    return copy;
}

// upper_bound yields each track's first key strictly after t, and the minimum over all tracks
// wins. Key times at or above kNoNextKey are never found.
double Animation::nextKeyTime(double t) const {
    double best = kNoNextKey;
    auto consider = [&](const auto& keys) {
        auto it = keys.upper_bound(t);
        if (it != keys.end() && it->first < best) {
            best = it->first;
        }
    };
    for (const auto& [key, channel] : channels) {
        consider(channel.positionKeys);
        consider(channel.rotationKeys);
        consider(channel.scaleKeys);
    }
    return best < kNoNextKey ? best : t;
}

// lower_bound finds the first key at or after t, so the key before it is the last one strictly
// before t. Keys at or below 0 are ignored: with keys 0, 1 and 2, t = 2 gives 1 and t = 1 gives 0.
double Animation::previousKeyTime(double t) const {
    double best = 0.0;
    auto consider = [&](const auto& keys) {
        auto it = keys.lower_bound(t);
        if (it == keys.begin()) {
            return;
        }
        const double candidate = std::prev(it)->first;
        if (candidate > 0.0 && candidate > best) {
            best = candidate;
        }
    };
    for (const auto& [key, channel] : channels) {
        consider(channel.positionKeys);
        consider(channel.rotationKeys);
        consider(channel.scaleKeys);
    }
    return best;
}

bool Animation::equals(const Animation& other) const {
    // Durations are compared exactly.
    if (duration != other.duration || channels.size() != other.channels.size()) {
        return false;
    }
    auto sameVectors = [](const VectorKeys& a, const VectorKeys& b) {
        for (const auto& [t, v] : a) {
            auto it = b.find(t);
            if (it == b.end() || !exactlyEqual(v, it->second)) {
                return false;
            }
        }
        return true;
    };
    for (const auto& [key, channel] : channels) {
        auto it = other.channels.find(key);
        if (it == other.channels.end()) {
            return false;
        }
        const AnimationChannel& theirs = it->second;
        // Once the counts match, looking up each of this animation's keys in the other is enough,
        // because times within a track are unique.
        if (channel.positionKeys.size() != theirs.positionKeys.size() ||
            channel.rotationKeys.size() != theirs.rotationKeys.size() ||
            channel.scaleKeys.size() != theirs.scaleKeys.size()) {
            return false;
        }
        if (!sameVectors(channel.positionKeys, theirs.positionKeys) ||
            !sameVectors(channel.scaleKeys, theirs.scaleKeys)) {
            return false;
        }
        for (const auto& [t, q] : channel.rotationKeys) {
            auto r = theirs.rotationKeys.find(t);
            if (r == theirs.rotationKeys.end()) {
                return false;
            }
            // q and -q give the same rotation, so either one may match within kRotationTolerance
            // per component.
            if (!within(q, r->second, kRotationTolerance) &&
                !within(q, r->second.negated(), kRotationTolerance)) {
                return false;
            }
        }
    }
    return true;
}

BinaryData Animation::getBinary() const {
    BinaryData b(kRecordType);
    put(b, duration);
    put(b, static_cast<uint64_t>(channels.size()));
    for (const auto& [key, channel] : channels) {
        put(b, key);
        put(b, static_cast<uint64_t>(channel.positionKeys.size()));
        put(b, static_cast<uint64_t>(channel.rotationKeys.size()));
        put(b, static_cast<uint64_t>(channel.scaleKeys.size()));
        for (const auto& [t, v] : channel.positionKeys) {
            put(b, t);
            putVector(b, v);
        }
        for (const auto& [t, q] : channel.rotationKeys) {
            put(b, t);
            put(b, q.w);
            put(b, q.x);
            put(b, q.y);
            put(b, q.z);
        }
        for (const auto& [t, v] : channel.scaleKeys) {
            put(b, t);
            putVector(b, v);
        }
    }
    // The name comes last; load reads it after all channels.
    b.appendString(name);
    return b;
}

bool Animation::load(BinaryData& b) {
    // Rewinding at the start and again at the end leaves the buffer ready to be read again. On
    // failure, channels keep whatever was read before the error.
    b.rewind();
    channels.clear();
    bool ok = [&] {
        uint64_t count = 0;
        // Each count is passed to fits with the smallest size of one entry before anything is
        // reserved or read for it.
        if (!get(b, duration) || !get(b, count) || !fits(b, count, kChannelHeaderBytes)) {
            return false;
        }
        for (uint64_t c = 0; c < count; ++c) {
            uint64_t key = 0;
            uint64_t nPos = 0;
            uint64_t nRot = 0;
            uint64_t nScale = 0;
            if (!get(b, key) || !get(b, nPos) || !get(b, nRot) || !get(b, nScale)) {
                return false;
            }
            AnimationChannel& channel = channels[key];
            // A channel key repeated in the record replaces the earlier entry.
            channel = AnimationChannel{};
            if (!fits(b, nPos, kVectorKeyBytes)) {
                return false;
            }
            channel.positionKeys.reserve(nPos);
            for (uint64_t i = 0; i < nPos; ++i) {
                double t = 0.0;
                Vec3d v;
                if (!get(b, t) || !readVector(b, v)) {
                    return false;
                }
                channel.positionKeys.set(t, v);
            }
            if (!fits(b, nRot, kRotationKeyBytes)) {
                return false;
            }
            channel.rotationKeys.reserve(nRot);
            for (uint64_t i = 0; i < nRot; ++i) {
                double t = 0.0;
                Quaternion q;
                if (!get(b, t) || !get(b, q.w) || !get(b, q.x) || !get(b, q.y) || !get(b, q.z)) {
                    return false;
                }
                channel.rotationKeys.set(t, q);
            }
            if (!fits(b, nScale, kVectorKeyBytes)) {
                return false;
            }
            channel.scaleKeys.reserve(nScale);
            for (uint64_t i = 0; i < nScale; ++i) {
                double t = 0.0;
                Vec3d v;
                if (!get(b, t) || !readVector(b, v)) {
                    return false;
                }
                channel.scaleKeys.set(t, v);
            }
        }
        // Names longer than kMaxNameLength bytes fail the read.
        return b.readString(name, kMaxNameLength);
    }();
    if (!ok) {
        std::cerr << "Animation error: binary read failure" << std::endl;
    }
    // Leftover bytes make the load fail even when every field was read.
    if (b.bytesLeft() > 0) {
        std::cerr << "Animation error: binary data remaining after load: " << b.bytesLeft()
                  << std::endl;
        ok = false;
    }
    b.rewind();
    return ok;
}
