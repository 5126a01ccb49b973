/*
 * Loads every model of the fixed model table from one pack file, preferring a cached copy of the
 * pack unless the source is newer, and hands out ModelAccess handles on the table entries.
 * installPack reads records in table order, skipping entries without a file name, and reports
 * progress and failures through the globals below while the cache is written in the background.
 * Each table model is then initialised by its own initModel call, and only the call for the last
 * id can set allInitialized. Named models live in a separate map guarded by mutex; the destructor
 * deletes them.
 */
#include "models/model_mgr.h"

#include <iostream>
#include <optional>

#include "core/binary_data.h"
#include "core/config_mgr.h"
#include "core/file_utils.h"
#include "models/array_arena.h"
#include "models/model.h"
#include "models/model_access.h"
#include "models/model_table.h"
#include "models/skeletal_model.h"

// The fraction of table entries handled so far, from 0 to 1; with 200 entries it reads 0.25 after
// entry 49.
std::atomic<float> modelLoadProgress{0.0f};
// Holds the text of the last load failure; a successful load does not set it.
LockedText modelLoadError;
// The SHA-256 of the whole pack as loaded, whether it came from the cache or the source.
ByteArray modelPackDigest;

ModelMgr* const modelMgr = new ModelMgr();

namespace {

// Records of this type are built as SkeletalModel; every other type is built as Model.
constexpr uint32_t kSkeletalRecordType = 7;

void printLine(const std::string& line) {
    std::cerr << line << std::endl;
}

// Negative ids are refused like ids past the table.
bool isValidId(int id) {
    return id >= 0 && id < kModelCount;
}

}  // namespace

ModelMgr::~ModelMgr() {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& [name, model] : namedModels) {
        delete model;
    }
    namedModels.clear();
}

// An entry with a file name but no model, because the pack was not installed or failed, prints a
// warning and still returns null. An entry without a file name returns null silently.
Model* ModelMgr::getModel(int id) {
    if (!isValidId(id)) {
        std::cerr << "error getting model " << id << std::endl;
        return nullptr;
    }
    const ModelTableEntry& entry = modelTable[static_cast<size_t>(id)];
    if (entry.model == nullptr && !entry.fileName.empty()) {
        std::cerr << "error uninitialized model " << id << std::endl;
    }
    return entry.model;
}

bool ModelMgr::isModelInitialized(int id) {
    if (!isValidId(id)) {
        return false;
    }
    const Model* model = modelTable[static_cast<size_t>(id)].model;
    return model != nullptr && model->isInitialized();
}

// An entry without a file name counts as done. A missing or already initialised model is an error,
// so each id is initialised once, after installPack. The completeness scan runs only for the last
// id, so allInitialized is set only when that id comes after all the others.
bool ModelMgr::initModel(int id) {
    if (!isValidId(id)) {
        std::cerr << "error initializing mdl " << id << std::endl;
        return false;
    }
    ModelTableEntry& entry = modelTable[static_cast<size_t>(id)];
    if (entry.fileName.empty()) {
        return true;
    }
    if (entry.model == nullptr || entry.model->isInitialized()) {
        std::cerr << "error with initializing mdl " << id << std::endl;
        return false;
    }
    entry.model->initialize();
    if (id == kModelCount - 1) {
        bool all = true;
        for (const ModelTableEntry& e : modelTable) {
            if (!e.fileName.empty() && (e.model == nullptr || !e.model->isInitialized())) {
                all = false;
                break;
            }
        }
        if (all) {
            allInitialized = true;
        }
    }
    return true;
}

void ModelMgr::installPack() {
    installPack(ConfigMgr::getInstance()->getValue(ConfigKey::CONTENT_DIR), appDataPath());
}

void ModelMgr::installPack(const std::string& contentDir, const std::string& cacheDir) {
    // The paths are joined by plain concatenation, so both directories must end with their
    // separator.
    const std::string cachePath = cacheDir + ".pack3.zla";
    const std::string sourcePath = contentDir + "pack3.zla";
    std::string loadPath = sourcePath;
    bool fromCache = false;
    if (isFile(cachePath) && !isNewerThan(sourcePath, cachePath)) {
        loadPath = cachePath;
        fromCache = true;
    }

    BinaryData pack;
    bool loaded = pack.load(loadPath);
    if (!loaded) {
        printLine("error opening " + loadPath);
        // A cache that cannot be read is deleted and the source is tried instead. A source that
        // cannot be read ends the load.
        if (fromCache) {
            removePath(cachePath);
            loadPath = sourcePath;
            fromCache = false;
            // The pack is reset so the second load starts with nothing left over from the failed
            // read.
            pack = BinaryData();
            loaded = pack.load(loadPath);
            if (!loaded) {
                printLine("error opening " + loadPath);
            }
        }
    }
    if (!loaded) {
        modelLoadError.set("error opening " + loadPath);
        return;
    }

    // The cache is written while the pack is hashed and its models built, and
    // kept only when every model loads.
    std::optional<BackgroundSave> cacheSave;
    if (!fromCache) {
        cacheSave.emplace(pack, cachePath, false);
    }
    modelPackDigest = sha256Binary(pack);

    auto fail = [&](const std::string& text) {
        printLine(text);
        modelLoadError.set(text);
        // A bad cache is removed. A fresh cache is removed only once its write has finished, so a
        // pack that failed to load is never kept.
        if (fromCache || (cacheSave && cacheSave->wait())) {
            removePath(cachePath);
        }
    };

    // Every array value is read from as many bytes of the pack, so a block of
    // the pack's size holds the arrays of all its models (an array that finds
    // no room left gets an allocation of its own).
    ArrayArena arena(pack.size());
    for (int i = 0; i < kModelCount; ++i) {
        // The pack ran out before the table did; the message gives how many entries were reached.
        if (pack.bytesLeft() == 0) {
            fail("error initializing pack3, found " + std::to_string(i) + ":" + loadPath);
            return;
        }
        ModelTableEntry& entry = modelTable[static_cast<size_t>(i)];
        if (!entry.fileName.empty()) {
            BinaryData record;
            if (!pack.readView(record)) {
                fail("error reading pack3 " + std::to_string(i));
                return;
            }
            Model* model = loadModelBinary(record, false, &arena);
            if (model == nullptr) {
                fail("error loading pack3 " + std::to_string(i));
                return;
            }
            entry.model = model;
        }
        // After the last entry, trailing bytes mean the pack does not match the table. The
        // source's modified time is given to the cache so that the isNewerThan check keeps using
        // it until the source is replaced.
        if (i == kModelCount - 1) {
            modelLoadProgress = 1.0f;
            if (pack.bytesLeft() != 0) {
                fail("error unexpected trailing pack3 data");
                return;
            }
            if (cacheSave) {
                if (cacheSave->wait()) {
                    if (!copyModifiedTime(sourcePath, cachePath)) {
                        removePath(cachePath);
                    }
                } else {
                    printLine("error writing to " + cachePath);
                }
            }
            return;
        }
        // After entry i the progress is (i + 1) / kModelCount; for example, entry 0 of 200 gives
        // 0.005.
        modelLoadProgress = static_cast<float>(static_cast<double>(i + 1) / kModelCount);
    }
}

Model* ModelMgr::loadModelBinary(BinaryData& record, bool development, ArrayArena* arena) {
    Model* model = nullptr;
    if (record.getType() == kSkeletalRecordType) {
        model = new SkeletalModel(development);
    } else {
        model = new Model(development);
    }
    model->setArrayArena(arena);
    const bool loaded = model->load(record);
    // Later arrays (a development model edited) get allocations of their own.
    model->setArrayArena(nullptr);
    if (!loaded) {
        delete model;
        return nullptr;
    }
    return model;
}

// No arena is passed, so the model's arrays get allocations of their own.
Model* ModelMgr::loadModelFile(const std::string& fileName, bool development) {
    // Read once and kept: the folder does not change while the program runs.
    static const std::string folder =
        ConfigMgr::getInstance()->getValue(ConfigKey::INTERNAL_MODEL_DIR);
    BinaryData record(folder + fileName);
    return loadModelBinary(record, development);
}

// This touches only the named models but still sets allInitialized, whatever the state of the
// table.
void ModelMgr::initializeAll() {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& [name, model] : namedModels) {
        model->initialize();
    }
    allInitialized = true;
}

void ModelMgr::terminateAll() {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& [name, model] : namedModels) {
        model->terminate();
    }
    allInitialized = false;
}

// A failed lookup prints an error and returns a handle without a model.
ModelAccess ModelMgr::makeAccess(int modelId, int objectId) {
    return ModelAccess(modelId, objectId);
}
