#pragma once

#include <cstdint>
#include <string>

#include "core/byte_array.h"

// Reads CONTENT_DIR + "pack8.zla" into the sound records. Run once, on the
// loader thread; makes no engine call.
void loadSoundPack();

// Hands record `index` to its engine source; the first call starts the
// engine, a successful one for index 399 makes the sounds ready. Main
// thread, once per frame, after loadSoundPack has returned.
[[nodiscard]] bool initSoundFromPack(int32_t index);

// The last sound has been handed to the engine.
[[nodiscard]] bool soundsReady();

// Starts the engine and fills every source at once from
// SOUND_DIR + "../pack8.zla"; run by Sound when no engine exists. Does
// nothing once the engine exists or a staged load has begun.
void loadSoundPackDirect();

// Readable from any thread while loadSoundPack runs: the share of records
// read (0..1) and the text of the last failure (empty: none).
[[nodiscard]] float soundLoadProgress();
[[nodiscard]] std::string soundLoadError();
// SHA-256 of the loaded pack container; empty until it was loaded.
[[nodiscard]] ByteArray soundPackDigest();
