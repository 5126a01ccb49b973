#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "core/byte_array.h"
#include "core/locked_text.h"

class ArrayArena;
class BinaryData;
class Model;
class ModelAccess;

// Fraction of the model pack read: (i + 1) / 414 after id i, 1 at the end.
// Written by the loader thread, read by the main thread.
extern std::atomic<float> modelLoadProgress;
// The last model-pack failure; empty until one happens.
extern LockedText modelLoadError;
// SHA-256 of the model pack as loaded (header and uncompressed payload);
// written by the loader thread, read only after it has finished.
extern ByteArray modelPackDigest;

// The model registry: loads the model pack into modelTable, hands out the
// shared models by id and initialises them one per frame on the main thread.
// One object, created during static initialisation and never freed.
class ModelMgr {
public:
    ModelMgr() = default;
    ModelMgr(const ModelMgr&) = delete;
    ModelMgr& operator=(const ModelMgr&) = delete;
    ~ModelMgr();

    // The shared model of an id, or null: ids outside 0..413 print
    // "error getting model <id>", a named entry not loaded yet prints
    // "error uninitialized model <id>", an unused id is silent.
    [[nodiscard]] static Model* getModel(int id);
    // The id is in 0..413 and its model exists and is initialised.
    [[nodiscard]] static bool isModelInitialized(int id);
    // Main thread: initialises the model of one id (GL). True for an unused id
    // and after initialising; false, with a printed line, for an id outside
    // 0..413 or an entry without a model or already initialised. Sets
    // allInitialized after id 413 once every named entry is initialised.
    bool initModel(int id);
    // Loader thread: reads "pack3.zla" of the CONTENT_DIR folder, or its
    // uncompressed copy ".pack3.zla" in the application data folder when that
    // is not older, into modelTable; no GL call.
    void installPack();
    // The same with explicit folders (each ending in a separator).
    void installPack(const std::string& contentDir, const std::string& cacheDir);

    // A SkeletalModel for a type-7 record, else a Model, loaded from the
    // record, its arrays carved from arena when one is given; null when the
    // load fails.
    [[nodiscard]] static Model* loadModelBinary(BinaryData& record, bool development,
                                                ArrayArena* arena = nullptr);
    // The same from a file in the INTERNAL_MODEL_DIR folder; null when the
    // file cannot be read or loaded.
    [[nodiscard]] static Model* loadModelFile(const std::string& fileName, bool development);

    // Main thread: initialise (terminate) every named model and set (clear)
    // allInitialized, under mutex.
    void initializeAll();
    void terminateAll();

    // A handle on the model of an id (see ModelAccess's id constructor).
    [[nodiscard]] static ModelAccess makeAccess(int modelId, int objectId);

    [[nodiscard]] bool isAllInitialized() const { return allInitialized.load(); }

    std::atomic<bool> allInitialized{false};
    // Models built by name outside the table; owned.
    std::map<std::string, Model*> namedModels;
    std::mutex mutex;
};

// The registry, reachable from everywhere.
extern ModelMgr* const modelMgr;
