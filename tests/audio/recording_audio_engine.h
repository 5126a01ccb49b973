/*
 * Stands in for the audio engine in tests, mixing nothing. play hands out increasing handles
 * starting at 100 and records each voice's wave, volume and pause state in a map. stop and the
 * setters log their calls and change only voices that are still valid. Stopped or ended voices
 * stay in the map, marked invalid, so tests can inspect their last state while getPause and
 * isValidVoiceHandle report them gone.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/audio/audio_engine.h"

// An engine that mixes nothing: it keeps every voice's state and a log of
// the calls that change a voice, so tests can check what Sound asked for.
class RecordingAudioEngine : public AudioEngine {
public:
    struct Voice {
        const AudioWave* wave = nullptr;
        float volume = 0.0f;
        bool paused = false;
        bool looping = false;
        bool protect = false;
        // This is false after stop or end. find, getPause and isValidVoiceHandle then treat the
        // voice as absent.
        bool valid = true;
    };

    int init(const AudioEngineSettings& given) override {
        ++initCalls;
        settings = given;
        // initResult lets a test make start-up fail. The given settings are kept so the test can
        // check them.
        return initResult;
    }
    // Forgets every voice but keeps the log, the counters and nextHandle.
    void deinit() override { voices.clear(); }

    VoiceHandle play(const AudioWave& wave, float volume, bool paused) override {
        log.push_back("play");
        // The call is logged before the no-free-voice check. A refused play therefore still
        // appears in the log and consumes no handle.
        if (noFreeVoice) {
            return kNoFreeVoice;
        }
        const VoiceHandle handle = nextHandle++;
        // looping and protect start false, and valid starts true.
        voices[handle] = Voice{&wave, volume, paused};
        return handle;
    }
    void stop(VoiceHandle voice) override {
        log.push_back("stop " + std::to_string(voice));
        if (Voice* v = find(voice)) {
            v->valid = false;
        }
    }
    void setPause(VoiceHandle voice, bool paused) override {
        log.push_back("setPause " + std::to_string(voice) + " " + std::to_string(paused));
        if (Voice* v = find(voice)) {
            v->paused = paused;
        }
    }
    bool getPause(VoiceHandle voice) const override {
        const auto it = voices.find(voice);
        return it != voices.end() && it->second.valid && it->second.paused;
    }
    void setVolume(VoiceHandle voice, float volume) override {
        log.push_back("setVolume " + std::to_string(voice));
        if (Voice* v = find(voice)) {
            v->volume = volume;
        }
    }
    void setLooping(VoiceHandle voice, bool looping) override {
        log.push_back("setLooping " + std::to_string(voice));
        if (Voice* v = find(voice)) {
            v->looping = looping;
        }
    }
    void setProtectVoice(VoiceHandle voice, bool protect) override {
        log.push_back("setProtectVoice " + std::to_string(voice));
        if (Voice* v = find(voice)) {
            v->protect = protect;
        }
    }
    bool isValidVoiceHandle(VoiceHandle voice) const override {
        const auto it = voices.find(voice);
        return it != voices.end() && it->second.valid;
    }

    // The voice comes to its end by itself.
    void end(VoiceHandle voice) { voices.at(voice).valid = false; }
    [[nodiscard]] size_t validVoiceCount() const {
        size_t count = 0;
        for (const auto& [handle, v] : voices) {
            count += v.valid ? 1 : 0;
        }
        return count;
    }

    int initResult = kAudioOk;
    int initCalls = 0;
    AudioEngineSettings settings;
    bool noFreeVoice = false;
    VoiceHandle nextHandle = 100;
    std::map<VoiceHandle, Voice> voices;
    std::vector<std::string> log;

private:
    // Returns null for unknown or invalid handles. Setter calls on a stopped voice are therefore
    // logged but change nothing.
    Voice* find(VoiceHandle voice) {
        const auto it = voices.find(voice);
        return it != voices.end() && it->second.valid ? &it->second : nullptr;
    }
};
