#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/binary_data.h"
#include "core/vec3d.h"
#include "models/key_track.h"
#include "models/quaternion.h"

using VectorKeys = KeyTrack<Vec3d>;
using RotationKeys = KeyTrack<Quaternion>;

// The keys of one animated bone, each list ordered by time in seconds.
struct AnimationChannel {
    VectorKeys positionKeys;
    RotationKeys rotationKeys;
    VectorKeys scaleKeys;
};

// One named keyframe animation of a skeletal model (record type 3): a channel of
// keys per animated bone, addressed by the bone's channel key, and a duration.
class Animation {
public:
    static constexpr uint32_t kRecordType = 3;
    // Longest name the record reader accepts, in bytes.
    static constexpr uint32_t kMaxNameLength = 100;

    Animation() = default;
    Animation(const Animation& other) = default;
    Animation& operator=(const Animation& other) = default;
    virtual ~Animation() = default;

    [[nodiscard]] BinaryData getBinary() const;
    // Replaces the contents from a type 3 record; the header type is not checked.
    bool load(BinaryData& b);
    // Durations, channels and keys (rotations up to sign); the name is not compared.
    [[nodiscard]] bool equals(const Animation& other) const;

    // Key adding keeps `duration` at least the time of every key added and drops
    // the middle one of three equal keys in a row.
    void addPositionKey(uint64_t channelKey, double time, const Vec3d& value);
    void addRotationKey(uint64_t channelKey, double time, const Quaternion& value);
    void addScaleKey(uint64_t channelKey, double time, const Vec3d& value);

    bool removeChannel(uint64_t channelKey);
    bool translateChannel(uint64_t channelKey, const Vec3d& offset);
    bool rotateChannel(uint64_t channelKey, const Quaternion& r);
    void scaleChannel(uint64_t channelKey, const Vec3d& factors);
    void scaleAllChannels(const Vec3d& factors);
    void closeLoop(double blendTime);
    void shiftKeys(double from, double by);
    void removeKeysBetween(double from, double to);
    void scaleTime(double factor);
    void append(const Animation& other);
    [[nodiscard]] std::unique_ptr<Animation> copyAs(const std::string& newName) const;

    // Smallest key time strictly after t; t itself when there is none.
    [[nodiscard]] double nextKeyTime(double t) const;
    // Greatest key time strictly before t and above 0; 0 when there is none.
    [[nodiscard]] double previousKeyTime(double t) const;

    [[nodiscard]] const std::map<uint64_t, AnimationChannel>& getChannels() const {
        return channels;
    }
    // The channel under a key, or null.
    [[nodiscard]] const AnimationChannel* findChannel(uint64_t channelKey) const;
    [[nodiscard]] double getDuration() const { return duration; }
    void setDuration(double seconds) { duration = seconds; }
    [[nodiscard]] const std::string& getName() const { return name; }
    void setName(const std::string& newName) { name = newName; }

private:
    template <typename Value, typename Distance>
    void addKey(KeyTrack<Value>& keys, double time, const Value& value, const char* kind,
                bool skipIdentical, Distance distance);
    void raiseDuration(double time);
    enum class KeyKind { Position, Scale };
    void addVectorKey(KeyKind kind, uint64_t channelKey, double time, const Vec3d& value);
    // Adds a key of any kind through its add-key operation.
    void addAnyKey(uint64_t channelKey, double time, const Vec3d& value, KeyKind kind) {
        addVectorKey(kind, channelKey, time, value);
    }
    void addAnyKey(uint64_t channelKey, double time, const Quaternion& value, KeyKind /*kind*/) {
        addRotationKey(channelKey, time, value);
    }
    // Calls fn(channelKey, time, value, kind) for every key, channel by channel, each kind
    // in time order; rotation keys pass a Quaternion and KeyKind::Position (unused).
    template <typename Fn>
    void forEachKey(Fn fn) const;

    std::map<uint64_t, AnimationChannel> channels;
    double duration = 0.0;
    std::string name;
};
