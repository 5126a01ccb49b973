/*
 * Checks the model manager through its global state: modelTable, the modelMgr instance,
 * modelLoadProgress, modelLoadError and modelPackDigest. The pack tests run installPack on a
 * worker thread against temporary content and application-data folders, and they watch the
 * progress and error text from the test thread. Afterwards they inspect the table, the digest and
 * the cached copy. Broken packs are made by cutting the reference pack after a chosen id's record.
 * Further tests cover id lookup, per-id initialisation, the fixed table, single-file loads and the
 * named-model registry. Because the table outlives each test, tests that fill it call clearTable
 * around their work.
 */
#include "models/model_mgr.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>
#include <tuple>

#include "core/binary_data.h"
#include "core/config_mgr.h"
#include "core/file_utils.h"
#include "models/animation.h"
#include "models/bone_mesh.h"
#include "models/mesh.h"
#include "models/model.h"
#include "models/model_table.h"
#include "models/skeletal_model.h"
#include "models/skeleton.h"
#include "pack_writer.h"
#include "support/common/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The reference pack built with the content; tests only read, copy or cut it.
const std::string kGeneratedPack = std::string(EQ_CONTENT_DIR) + "pack3.zla";

std::string captureStderrOf(const std::function<void()>& fn) {
    testing::internal::CaptureStderr();
    fn();
    return testing::internal::GetCapturedStderr();
}

// Deletes every loaded model and resets the completion flag, progress and error text, so counts
// such as loadedCount start from zero in each test.
void clearTable() {
    for (ModelTableEntry& entry : modelTable) {
        delete entry.model;
        entry.model = nullptr;
    }
    modelMgr->allInitialized = false;
    modelLoadProgress = 0.0f;
    modelLoadError.set("");
}

int loadedCount() {
    int n = 0;
    for (const ModelTableEntry& entry : modelTable) {
        // Counts ids that hold a model, whether or not it is initialised.
        n += entry.model != nullptr ? 1 : 0;
    }
    return n;
}

// The payload of the generated pack up to the end of the record of one id.
BinaryData packUpTo(int lastId) {
    // Reads records in id order. Ids with an empty file name have no record in the pack, so
    // nothing is read for them.
    BinaryData pack(kGeneratedPack);
    for (int id = 0; id <= lastId; ++id) {
        if (!modelTable[static_cast<size_t>(id)].fileName.empty()) {
            BinaryData skipped;
            EXPECT_TRUE(pack.readData(skipped));
        }
    }
    // Keeps the same type and a payload that ends at the read position less the header. For lastId
    // 10 that is the records of ids 1 to 10, since id 0 is unused, which is why the broken-pack
    // table expects 10 loaded.
    return BinaryData(static_cast<uint32_t>(pack.getType()),
                      pack.getReadPos() - BinaryData::kHeaderSize, pack.payload());
}

// Moves a file's modification time by the given seconds.
void shiftTime(const std::string& path, int seconds) {
    // Used to make the cache 2 s older than the content pack.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
}

// Runs the pack loader on its own thread, as the start-up screen does,
// against private content and application-data folders.
class ModelPack : public ::testing::Test {
protected:
    // Both ends clear the global table, so a failed test leaves no models behind for the next one.
    void SetUp() override { clearTable(); }
    void TearDown() override { clearTable(); }

    [[nodiscard]] std::string source() const { return content.file("pack3.zla"); }
    // The cache sits in the application-data folder, under the pack's name with a leading dot.
    [[nodiscard]] std::string cache() const { return appData.file(".pack3.zla"); }
    void copyGeneratedPack() const { ASSERT_TRUE(copyFile(kGeneratedPack, source())); }

    // Loads on a worker while this thread watches the progress and the
    // error text the way the start-up screen does, every "frame".
    std::string install() {
        // Stderr is captured for the whole load so that tests can match the loader's messages.
        testing::internal::CaptureStderr();
        std::atomic<bool> done{false};
        // done is atomic because the test thread polls it while the worker sets it.
        std::thread loader([this, &done] {
            modelMgr->installPack(content.path() + "/", appData.path() + "/");
            done = true;
        });
        float last = 0.0f;
        while (!done) {
            const float now = modelLoadProgress.load();
            // At every poll, progress may only grow and may never pass 1.
            EXPECT_GE(now, last);
            EXPECT_LE(now, 1.0f);
            last = now;
            (void)modelLoadError.get();
            std::this_thread::yield();
        }
        loader.join();
        return testing::internal::GetCapturedStderr();
    }

    TempDir content;
    TempDir appData;
};

TEST_F(ModelPack, theGeneratedPackLoadsEveryNamedModelAndIsCached) {
    copyGeneratedPack();
    // A clean load prints nothing.
    EXPECT_EQ(install(), "");
    EXPECT_EQ(modelLoadProgress.load(), 1.0f);
    EXPECT_TRUE(modelLoadError.empty());
    // 414 ids minus the 4 unused ones.
    EXPECT_EQ(loadedCount(), 410);
    for (const int unused : {0, 140, 142, 144}) {
        EXPECT_EQ(modelTable[static_cast<size_t>(unused)].model, nullptr) << unused;
    }
    const BinaryData pack(source());
    // The digest is SHA-256 over the whole pack as read from the content folder, 32 bytes long.
    const ByteArray digest = sha256Binary(pack);
    EXPECT_EQ(modelPackDigest.size, 32u);
    EXPECT_TRUE(modelPackDigest == digest);

    // The cache holds the same record, uncompressed, with the source's time.
    ASSERT_TRUE(isFile(cache()));
    EXPECT_EQ(fs::file_size(cache()), pack.fullSize());
    // Checked in both directions, so the two times must be equal.
    EXPECT_FALSE(isNewerThan(source(), cache()));
    EXPECT_FALSE(isNewerThan(cache(), source()));
}

TEST_F(ModelPack, charactersAreSkeletalWithAnimationsAndSceneryIsPlain) {
    copyGeneratedPack();
    install();
    for (const int id : {41, 147, 49, 11}) {  // female, male, giant worm, ant
        auto* model = dynamic_cast<SkeletalModel*>(ModelMgr::getModel(id));
        ASSERT_NE(model, nullptr) << id;
        EXPECT_GE(model->getSkeleton().numBones(), 2u) << id;
        EXPECT_GE(model->getAnimationCount(), 3u) << id;
        EXPECT_GT(model->getDurationForType(CharAnimType::WALK_PEACE) +
                      model->getDurationForType(CharAnimType::ATTACK),
                  0.0)
            << id;
    }
    auto* worm = dynamic_cast<SkeletalModel*>(ModelMgr::getModel(49));
    // SPECIAL1 must map to an animation other than idle, and that animation must have a non-zero
    // duration.
    const unsigned special = worm->getAnimationIndexForType(CharAnimType::SPECIAL1);
    EXPECT_NE(special, worm->getAnimationIndexForType(CharAnimType::IDLE_PEACE));
    EXPECT_GT(worm->getDurationForType(CharAnimType::SPECIAL1), 0.0);
    for (const int id :
         {218, 156, 276, 65, 146, 22}) {  // tree, rock, house, cursor, magic ball, blast circle
        Model* model = ModelMgr::getModel(id);
        ASSERT_NE(model, nullptr) << id;
        EXPECT_EQ(dynamic_cast<SkeletalModel*>(model), nullptr) << id;
        EXPECT_GE(model->numMeshes(), 1u) << id;
    }
    // Low-detail variants are lighter than their full models.
    EXPECT_LT(ModelMgr::getModel(219)->getMesh(0)->getNumVertices(),
              ModelMgr::getModel(218)->getMesh(0)->getNumVertices());
}

// The renderer transforms and skins each stored vertex: a corner that
// several triangles share, with the same normal, texture point and bone, is
// stored once and reached through the indices.
TEST_F(ModelPack, generatedMeshesStoreEachSharedCornerOnce) {
    copyGeneratedPack();
    install();
    // Female, male, worm, ant, tree, rock, house.
    for (const int id : {41, 147, 49, 11, 218, 156, 276}) {
        const Model* model = ModelMgr::getModel(id);
        ASSERT_NE(model, nullptr) << id;
        for (uint64_t m = 0; m < model->numMeshes(); ++m) {
            const Mesh* mesh = model->getMesh(m);
            const auto* skinned = dynamic_cast<const BoneMesh*>(mesh);
            const uint64_t n = mesh->getNumVertices();
            // More indices than vertices means some corners are shared.
            EXPECT_LT(n, mesh->getNumIndices()) << id << " mesh " << m;
            const uint32_t* indices = mesh->getIndices();
            for (uint64_t i = 0; i < mesh->getNumIndices(); ++i) {
                ASSERT_LT(indices[i], n) << id << " mesh " << m;
            }
            // A corner is its position, normal and texture point as exact floats, plus the first
            // of its four bone ids, or 0 on an unskinned mesh. The set keeps one entry per
            // distinct corner.
            std::set<std::tuple<std::array<float, 8>, int32_t>> corners;
            for (uint64_t v = 0; v < n; ++v) {
                const float* p = mesh->getVertices() + v * 3;
                const float* nn = mesh->getNormals() + v * 3;
                const float* t = mesh->getTexCoords() + v * 2;
                const int32_t bone = skinned != nullptr ? skinned->getBoneIds()[v * 4] : 0;
                corners.insert({{p[0], p[1], p[2], nn[0], nn[1], nn[2], t[0], t[1]}, bone});
            }
            // Fewer entries than vertices means two stored vertices are the same corner.
            EXPECT_EQ(corners.size(), n) << id << " mesh " << m << ": a corner stored twice";
        }
    }
}

TEST_F(ModelPack, aLaterLoadReadsTheCachedCopy) {
    copyGeneratedPack();
    install();
    clearTable();
    // Spoil the content pack without making it newer: only the cache can load.
    ASSERT_TRUE(writeFileBytes(source(), {1, 2, 3}));
    // The content pack takes the cache's time, so it is not newer and the loader keeps to the
    // cache.
    ASSERT_TRUE(copyModifiedTime(cache(), source()));
    // A silent success shows the junk content pack was never opened.
    EXPECT_EQ(install(), "");
    EXPECT_EQ(loadedCount(), 410);
    EXPECT_TRUE(modelLoadError.empty());
}

TEST_F(ModelPack, aCacheOlderThanTheContentPackIsReplaced) {
    copyGeneratedPack();
    ASSERT_TRUE(writeFileBytes(cache(), {9, 9, 9}));
    ASSERT_TRUE(copyModifiedTime(source(), cache()));
    // Two seconds older than the content pack, the junk cache is not read. No open error is
    // printed, and the cache is rewritten from the content pack.
    shiftTime(cache(), -2);
    EXPECT_EQ(install(), "");
    EXPECT_EQ(loadedCount(), 410);
    EXPECT_EQ(fs::file_size(cache()), BinaryData(source()).fullSize());
}

TEST_F(ModelPack, anUnreadableCacheIsRemovedAndTheContentPackReadInstead) {
    copyGeneratedPack();
    ASSERT_TRUE(writeFileBytes(cache(), {9, 9, 9}));
    // With equal times the loader tries the cache first.
    ASSERT_TRUE(copyModifiedTime(source(), cache()));
    const std::string err = install();
    // The failed cache read is printed but not kept as the load error, because the content pack
    // then loads.
    EXPECT_NE(err.find("error opening " + cache() + "\n"), std::string::npos) << err;
    EXPECT_EQ(loadedCount(), 410);
    EXPECT_TRUE(modelLoadError.empty());
    // The rebuilt cache is written from the content pack.
    EXPECT_EQ(fs::file_size(cache()), BinaryData(source()).fullSize());
}

TEST_F(ModelPack, aMissingPackReportsTheContentPath) {
    // No pack was copied, so the content path is the one reported.
    const std::string err = install();
    EXPECT_NE(err.find("error opening " + source() + "\n"), std::string::npos) << err;
    // The stored error is the printed line without its newline.
    EXPECT_EQ(modelLoadError.get(), "error opening " + source());
    EXPECT_EQ(loadedCount(), 0);
}

struct BrokenPackCase {
    const char* name;
    int lastId;         // the pack ends after this id's record
    bool trailing;      // four extra bytes after the last record
    bool asCache;       // the broken copy is the cache (the content pack is fine)
    const char* error;  // expected error text; "@" stands for the path read
    int loaded;
};

// Ids 1 to 10 give 10 loaded and an error naming 11. Ids up to 139 give 139 and name 140, even
// though 140 is unused. Id 413 keeps all 410 records and fails only on the extra bytes. Unlike the
// 3-byte junk cache, a cache whose records read but stop early is not replaced from the content
// pack, and the error names the cache.
const BrokenPackCase kBrokenPacks[] = {
    {"endsAfterId10", 10, false, false, "error initializing pack3, found 11:@", 10},
    {"endsBeforeAnUnusedId", 139, false, false, "error initializing pack3, found 140:@", 139},
    {"hasTrailingBytes", 413, true, false, "error unexpected trailing pack3 data", 410},
    {"cacheEndsAfterId10", 10, false, true, "error initializing pack3, found 11:@", 10},
    {"cacheHasTrailingBytes", 413, true, true, "error unexpected trailing pack3 data", 410},
};

class BrokenModelPack : public ModelPack, public ::testing::WithParamInterface<BrokenPackCase> {};

TEST_P(BrokenModelPack, stopsWithItsErrorTextAndKeepsNoCache) {
    const BrokenPackCase& c = GetParam();
    BinaryData broken = packUpTo(c.lastId);
    if (c.trailing) {
        const uint8_t extra[4] = {0, 0, 0, 0};
        broken.appendBytes(extra, 4);
    }
    // The good copy goes in first; in the content cases the broken one then overwrites it.
    copyGeneratedPack();
    const std::string path = c.asCache ? cache() : source();
    // The second argument is true for the content copy and false for the cache.
    ASSERT_TRUE(broken.save(path, !c.asCache));
    if (c.asCache) {
        // The cache gets the content pack's time, so the loader treats it as current and reads it.
        ASSERT_TRUE(copyModifiedTime(source(), cache()));
    }
    std::string expected = c.error;
    // Puts the path that was read in place of "@".
    if (const auto at = expected.find('@'); at != std::string::npos) {
        expected.replace(at, 1, path);
    }
    const std::string err = install();
    EXPECT_EQ(modelLoadError.get(), expected);
    EXPECT_NE(err.find(expected + "\n"), std::string::npos) << err;
    EXPECT_EQ(loadedCount(), c.loaded);
    // Progress reaches 1 only in the trailing cases, where every record was read before the
    // failure.
    EXPECT_EQ(modelLoadProgress.load() == 1.0f, c.lastId == 413);
    // A failed load leaves no cache, whichever copy was broken.
    EXPECT_FALSE(isFile(cache()));
}

INSTANTIATE_TEST_SUITE_P(Packs, BrokenModelPack, ::testing::ValuesIn(kBrokenPacks),
                         [](const auto& i) { return std::string(i.param.name); });

// One lookup: the call, its expected result and its exact stderr.
struct LookupCase {
    const char* name;
    std::function<bool()> call;
    bool result;
    const char* stderrText;
};

// Ids 5 holds a model that is not initialised; 1 is named but not loaded.
const LookupCase kLookups[] = {
    {"getModelPastTheTable", [] { return ModelMgr::getModel(414) != nullptr; }, false,
     "error getting model 414\n"},
    {"getModelNegative", [] { return ModelMgr::getModel(-1) != nullptr; }, false,
     "error getting model -1\n"},
    {"getModelUnused", [] { return ModelMgr::getModel(140) != nullptr; }, false, ""},
    {"getModelNotLoaded", [] { return ModelMgr::getModel(1) != nullptr; }, false,
     "error uninitialized model 1\n"},
    {"getModelLoaded", [] { return ModelMgr::getModel(5) != nullptr; }, true, ""},
    {"initUnused", [] { return modelMgr->initModel(0); }, true, ""},
    {"initPastTheTable", [] { return modelMgr->initModel(414); }, false,
     "error initializing mdl 414\n"},
    {"initNegative", [] { return modelMgr->initModel(-2); }, false, "error initializing mdl -2\n"},
    {"initNotLoaded", [] { return modelMgr->initModel(1); }, false,
     "error with initializing mdl 1\n"},
    {"initTwice", [] { return modelMgr->initModel(5) && modelMgr->initModel(5); }, false,
     "error with initializing mdl 5\n"},
    {"initializedQuery", [] { return modelMgr->initModel(5) && ModelMgr::isModelInitialized(5); },
     true, ""},
    {"initializedQueryNegative", [] { return ModelMgr::isModelInitialized(-5); }, false, ""},
};

class ModelLookup : public ::testing::TestWithParam<LookupCase> {
protected:
    void SetUp() override {
        clearTable();
        // Id 5 gets an uninitialised model, and every other id is empty after clearTable.
        modelTable[5].model = new Model(false);
    }
    void TearDown() override { clearTable(); }
};

TEST_P(ModelLookup, answersAndPrintsAsExpected) {
    bool result = false;
    // Only the call's own output is captured, so nothing from set-up is counted.
    const std::string err = captureStderrOf([&] { result = GetParam().call(); });
    EXPECT_EQ(result, GetParam().result);
    EXPECT_EQ(err, GetParam().stderrText);
}

INSTANTIATE_TEST_SUITE_P(Ids, ModelLookup, ::testing::ValuesIn(kLookups),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ModelInit, theLastIdCompletesTheTableOnlyWhenEveryNamedModelIsReady) {
    clearTable();
    for (int id = 0; id < kModelCount; ++id) {
        if (isNamedModelId(id)) {
            // Every named id gets an uninitialised model.
            modelTable[static_cast<size_t>(id)].model = new Model(false);
        }
    }
    // Initialises every id below 413 except 200.
    for (int id = 0; id < kModelCount - 1; ++id) {
        if (id != 200) {
            ASSERT_TRUE(modelMgr->initModel(id)) << id;
        }
    }
    // Id 413 succeeds but does not complete the table while 200 is still missing.
    EXPECT_TRUE(modelMgr->initModel(413));
    EXPECT_FALSE(modelMgr->isAllInitialized());
    EXPECT_TRUE(modelMgr->initModel(200));
    // Initialising 200 alone does not complete it either, because completion is reached only by
    // initialising id 413.
    EXPECT_FALSE(modelMgr->isAllInitialized());
    // A model cannot be initialised twice (see initTwice), so id 413 gets a fresh model to
    // initialise again.
    modelTable[413].model->terminate();
    delete modelTable[413].model;
    modelTable[413].model = new Model(false);
    EXPECT_TRUE(modelMgr->initModel(413));
    EXPECT_TRUE(modelMgr->isAllInitialized());
    clearTable();
}

TEST(ModelTable, hasFourHundredFourteenEntriesWithFourUnused) {
    // Ids 0 to 413.
    EXPECT_EQ(modelTable.size(), 414u);
    int unused = 0;
    for (const ModelTableEntry& entry : modelTable) {
        unused += entry.fileName.empty() ? 1 : 0;
    }
    EXPECT_EQ(unused, 4);
    EXPECT_EQ(modelTable[1].fileName, "a_battle.tle");
    EXPECT_EQ(modelTable[49].fileName, "giant_worm.tle");
    EXPECT_EQ(modelTable[65].fileName, "icon_hand.tle");
    EXPECT_EQ(modelTable[147].fileName, "male.tle");
    EXPECT_EQ(modelTable[384].fileName, "tree17.tle");
    EXPECT_EQ(modelTable[413].fileName, "cape_ecdelton.tle");
    // Ids outside 0 to 413 are not named.
    EXPECT_FALSE(isNamedModelId(-1));
    EXPECT_FALSE(isNamedModelId(414));
}

TEST(ModelFile, loadsByRecordTypeFromTheInternalModelFolder) {
    // The folder is read once, at the first file load of the process.
    static TempDir dir;
    // The folder is set, with a trailing slash, before any file load reads it.
    ConfigMgr::getInstance()->setValue(ConfigKey::INTERNAL_MODEL_DIR, dir.path() + "/", false);
    SkeletalModel skeletal(true);
    Skeleton& skeleton = skeletal.getSkeleton();
    // Two bones, the second a child of the first.
    skeleton.addBone(skeleton.addBone(nullptr));
    skeletal.createMesh();
    ASSERT_TRUE(skeletal.saveToFile(dir.file("two_bones.tle")));
    Model plain(true);
    plain.createMesh();
    ASSERT_TRUE(plain.saveToFile(dir.file("plain.tle")));

    // The record type decides the class: the two-bone file comes back as a SkeletalModel equal to
    // the saved one.
    const std::unique_ptr<Model> loaded(ModelMgr::loadModelFile("two_bones.tle", true));
    const auto* asSkeletal = dynamic_cast<SkeletalModel*>(loaded.get());
    ASSERT_NE(asSkeletal, nullptr);
    EXPECT_TRUE(asSkeletal->equals(skeletal));
    const std::unique_ptr<Model> loadedPlain(ModelMgr::loadModelFile("plain.tle", false));
    ASSERT_NE(loadedPlain, nullptr);
    EXPECT_EQ(dynamic_cast<SkeletalModel*>(loadedPlain.get()), nullptr);
    // The second argument becomes the loaded model's development flag.
    EXPECT_FALSE(loadedPlain->isDevelopment());

    testing::internal::CaptureStderr();
    // A missing file gives null, and its message is captured and dropped.
    EXPECT_EQ(ModelMgr::loadModelFile("no_such_model.tle", true), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST(ModelMgrNamed, initialisesAndTerminatesTheNamedModelsTogether) {
    // A registry of its own rather than the global one. initializeAll and terminateAll act on each
    // named model and set or clear the all-initialised flag.
    ModelMgr registry;
    registry.namedModels["a"] = new Model(false);
    registry.namedModels["b"] = new Model(false);
    registry.initializeAll();
    EXPECT_TRUE(registry.isAllInitialized());
    EXPECT_TRUE(registry.namedModels["a"]->isInitialized());
    EXPECT_TRUE(registry.namedModels["b"]->isInitialized());
    registry.terminateAll();
    EXPECT_FALSE(registry.isAllInitialized());
    EXPECT_FALSE(registry.namedModels["a"]->isInitialized());
}

}  // namespace
