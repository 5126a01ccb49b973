/*
 * Drives the client's content loading for the initial screen. There are four stages (sounds,
 * images, models, terrain maps); each pack is read on one loader thread, then initialised one
 * entry per frame on the main thread. A second thread makes the two client key pairs meanwhile.
 * loadingStep runs every frame: it finds the first stage not ready, records its loader error,
 * starts or joins its loader, or runs one init step. Once every stage is ready and the pairs are
 * made, it joins the key thread and runs finishLoading, which builds the login and account screens
 * and their buttons. statusStep shows the failure, the checking text or a weighted progress bar,
 * and sends each report once.
 */
#include "frontend/initial_screen.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "audio/sound_pack.h"
#include "core/binary_data.h"
#include "core/config_mgr.h"
#include "core/utilities.h"
#include "frontend/content_digest.h"
#include "frontend/create_acct_screen.h"
#include "frontend/login_screen.h"
#include "gfx/gl_window.h"
#include "gfx/image_pack.h"
#include "models/model_mgr.h"
#include "scene/map_table.h"
#include "ui/button_gfx.h"
#include "ui/label_gfx.h"

std::atomic<float> soundInitProgress{0.0f};
std::atomic<float> imageInitProgress{0.0f};
std::atomic<float> modelInitProgress{0.0f};
std::atomic<float> mapInitProgress{0.0f};

namespace {

constexpr int kButtonImage = 354;
// The shown share stops here until the finish hides the bar.
constexpr double kMostShown = 0.99;

// The weight keys, load then init of each stage in stage order.
constexpr ConfigKey kWeightKeys[2 * kLoadStageCount] = {
    ConfigKey::INIT_REL_PCT_SND_LOAD, ConfigKey::INIT_REL_PCT_SND_INIT,
    ConfigKey::INIT_REL_PCT_IMG_LOAD, ConfigKey::INIT_REL_PCT_IMG_INIT,
    ConfigKey::INIT_REL_PCT_MDL_LOAD, ConfigKey::INIT_REL_PCT_MDL_INIT,
    ConfigKey::INIT_REL_PCT_TRN_LOAD, ConfigKey::INIT_REL_PCT_TRN_INIT,
};

// Converted once per process, on the first progress shown.
const std::array<float, 2 * kLoadStageCount>& loadingWeights() {
    // A function-local static, so readLoadingWeights runs on the first call only; later setting
    // changes do not move the bar's weights.
    static const std::array<float, 2 * kLoadStageCount> weights = readLoadingWeights();
    return weights;
}

}  // namespace

std::array<float, 2 * kLoadStageCount> readLoadingWeights() {
    const ConfigMgr& config = *ConfigMgr::getInstance();
    std::array<float, 2 * kLoadStageCount> weights{};
    for (size_t i = 0; i < weights.size(); ++i) {
        // The key's default, read through configFloatOr with 0 as its fallback, is what replaces a
        // negative setting.
        const float fallback = configFloatOr(config.getDefault(kWeightKeys[i]), 0.0f);
        const float value = config.getFloat(kWeightKeys[i]);
        // A negative weight would make the bar run backwards.
        weights[i] = value < 0.0f ? fallback : value;
    }
    return weights;
}

// Each divisor is the entry count minus one. For the sounds' 400 entries and divisor 399, step 399
// stores 399/399 = 1, and step 400's 400/399 is clamped to 1 by initStep. failureCode is the text
// loadError takes when one entry fails.
std::array<LoadStage, kLoadStageCount> contentLoadStages() {
    LoadStage sounds;
    sounds.loader = [] { loadSoundPack(); };
    sounds.initStep = [](int i) { return initSoundFromPack(i); };
    sounds.entries = 400;
    sounds.divisor = 399;
    sounds.ready = [] { return soundsReady(); };
    sounds.errorText = [] { return soundLoadError(); };
    sounds.loadFraction = [] { return soundLoadProgress(); };
    sounds.initFraction = &soundInitProgress;
    sounds.failureCode = "5166";

    LoadStage images;
    images.loader = [] { loadImagePack(); };
    images.initStep = [](int i) { return sendImageToGfx(i); };
    images.entries = 509;
    images.divisor = 508;
    images.ready = [] { return allImagesLoaded(); };
    images.errorText = [] { return imageLoadError.get(); };
    images.loadFraction = [] { return imageLoadProgress.load(); };
    images.initFraction = &imageInitProgress;
    images.failureCode = "5167";

    LoadStage models;
    models.loader = [] { modelMgr->installPack(); };
    models.initStep = [](int i) { return modelMgr->initModel(i); };
    models.entries = 414;
    models.divisor = 413;
    models.ready = [] { return modelMgr->isAllInitialized(); };
    models.errorText = [] { return modelLoadError.get(); };
    models.loadFraction = [] { return modelLoadProgress.load(); };
    models.initFraction = &modelInitProgress;
    models.failureCode = "5168";

    LoadStage maps;
    maps.loader = [] { loadTerrainPack(); };
    maps.initStep = [](int i) { return initMap(i); };
    maps.entries = kMapCount;
    maps.divisor = kMapCount - 1;
    maps.ready = [] { return mapsReady(); };
    maps.errorText = [] { return terrainPackError.get(); };
    maps.loadFraction = [] { return terrainLoadProgress.load(); };
    maps.initFraction = &mapInitProgress;
    maps.failureCode = "5169";

    // The order matters: loadingStep works front to back, and stage indexes must match loadedFlag,
    // initIndex and kWeightKeys.
    return {sounds, images, models, maps};
}

// Maps a stage index to its flag in the sound, image, model, map order of contentLoadStages; stage
// must be below kLoadStageCount, and nothing checks it.
std::atomic<bool>& InitialScreen::loadedFlag(size_t stage) {
    std::atomic<bool>* flags[kLoadStageCount] = {&soundsLoaded, &imagesLoaded, &modelsLoaded,
                                                 &terrainLoaded};
    return *flags[stage];
}

uint64_t& InitialScreen::initIndex(size_t stage) {
    uint64_t* indexes[kLoadStageCount] = {&soundInitIndex, &imageInitIndex, &modelInitIndex,
                                          &mapInitIndex};
    return *indexes[stage];
}

// Calls each stage's ready and stops at the first false.
bool InitialScreen::allContentReady() const {
    return std::all_of(stages.begin(), stages.end(), [](const LoadStage& s) { return s.ready(); });
}

void InitialScreen::joinLoader() {
    if (loaderThread) {
        loaderThread->join();
        loaderThread.reset();
    }
}

void InitialScreen::joinKeyMaker() {
    if (keyThread) {
        keyThread->join();
        keyThread.reset();
    }
}

// Runs every frame from loadingStep. Checking both keyThread and keyPairsMade keeps it to one
// thread, even after joinKeyMaker has reset keyThread.
void InitialScreen::startKeyMaker() {
    if (keyThread || keyPairsMade) {
        return;
    }
    keyThread = std::make_unique<std::thread>([this] {
        keyPairs[0] = makeClientKeyPair(keyMaker);
        keyPairs[1] = makeClientKeyPair(keyMaker);
        keyPairsMade = true;
    });
}

void InitialScreen::loadingStep() {
    startKeyMaker();
    size_t stage = 0;
    // Skips the stages already ready: with sounds and images ready, stage becomes 2 and this frame
    // works only on the models.
    while (stage < stages.size() && stages[stage].ready()) {
        ++stage;
    }
    if (stage == stages.size()) {
        // Frames go on while the pairs are still being made.
        if (loginButton == nullptr && loadError.empty() && keyPairsMade) {
            // A null loginButton marks the finish as not yet done, so finishLoading runs once; a
            // loadError blocks it. The join only waits for the thread's exit, since keyPairsMade
            // is already set.
            joinKeyMaker();
            finishLoading();
        }
        return;
    }
    const LoadStage& current = stages[stage];
    // A loader failure becomes loadError, and this frame starts nothing more.
    const std::string error = current.errorText();
    if (!error.empty()) {
        loadError = error;
        return;
    }
    std::atomic<bool>& loaded = loadedFlag(stage);
    // There is one loader thread at a time. With none running, a stage whose pack is read gets one
    // init step, else its loader starts; with one running, the frame only joins it once it has set
    // the flag, so the next frame can init.
    if (!loaderThread) {
        if (loaded.load()) {
            initStep(stage);
        } else {
            // The thread holds references to the stage in stages and to a flag of this screen, so
            // both must outlive it until joinLoader.
            loaderThread = std::make_unique<std::thread>([&current, &loaded] {
                current.loader();
                loaded.store(true);
            });
        }
    } else if (loaded.load()) {
        joinLoader();
    }
}

void InitialScreen::initStep(size_t stage) {
    const LoadStage& current = stages[stage];
    uint64_t& index = initIndex(stage);
    // Once every entry has had its step, further calls do nothing.
    if (index >= static_cast<uint64_t>(current.entries)) {
        return;
    }
    // Only the sound stage's change to ready matters; wasReady is taken before this entry, so the
    // rebuild below happens on the one step that makes the sounds ready.
    const bool wasReady = stage == 0 && current.ready();
    // A failing entry sets loadError, but the index still advances.
    if (!current.initStep(static_cast<int>(index))) {
        loadError = current.failureCode;
    }
    ++index;
    // For the images (509 entries, divisor 508), step 254 stores 254/508 = 0.5 and step 509 stores
    // min(1, 509/508) = 1.
    current.initFraction->store(
        static_cast<float>(std::min(1.0, static_cast<double>(index) / current.divisor)));
    // The front-end music and click sound need the sounds.
    if (stage == 0 && !wasReady && current.ready()) {
        Screen::build();
    }
}

void InitialScreen::finishLoading() {
    // The account screen is made first, because its accountKeyPackDigest feeds the content digest
    // below.
    createAcctScreen = new CreateAcctScreen(camera, window, this, keyPairs[1]);

    const std::string path = config->getValue(ConfigKey::CONTENT_DIR) + "pack4.zla";
    BinaryData loginKeyPack(0);
    // A missing pack leaves loginButton null and sets loadError, so loadingStep does not call this
    // again.
    if (!loginKeyPack.load(path)) {
        std::cerr << "error loading " << path << std::endl;
        loadError = "error loading " + path;
        return;
    }
    // The digest combines the login key pack's SHA-256 with the account key pack's digest; the
    // login screen and the hook receive the same value.
    const ByteArray digest = contentDigestOf(
        loadedPackDigests(sha256Binary(loginKeyPack), createAcctScreen->accountKeyPackDigest));

    statusLabel->hide();
    loginButton = new ButtonGfx(camera, window, kButtonImage);
    createAccountButton = new ButtonGfx(camera, window, kButtonImage);
    loginScreen = new LoginScreen(camera, window, this, digest, keyPairs[0]);
    // The screens hold the keys from here on; no copy stays behind.
    keyPairs = {};
    // Gives the account screen its login screen before either is built.
    createAcctScreen->loginScreen = loginScreen;
    loginScreen->build();
    createAcctScreen->build();

    addWidget(loginButton);
    // Steam accounts are made through Steam.
    if (!steamEnabled()) {
        addWidget(createAccountButton);
    }
    loginButton->initialize();
    // Both buttons are initialised and coloured, even when the account button is not added under
    // Steam.
    createAccountButton->initialize();
    for (ButtonGfx* button : {loginButton, createAccountButton}) {
        button->setColor(0.6, 0, 0, 1);
        button->text->setColor(0.3, 0.1, 0.1, 1);
    }
    setWidgetRect(loginButton, 0.6f, 0.6f, 0.9f, 0.68f);
    setWidgetRect(createAccountButton, 0.6f, 0.5f, 0.9f, 0.58f);
    loginButton->setText(steamEnabled() ? "Start" : "Login");
    createAccountButton->setText("Create Account");

    // Rebuilds the screen so the new buttons take part, then focuses the Login or Start button.
    Screen::build();
    setFocus(loginButton);
    if (digestHook) {
        digestHook(digest);
    }
}

void InitialScreen::statusStep() {
    const bool ready = allContentReady();
    // A failure takes precedence over every other status. Its report goes out once per process,
    // with connectFirst set so the socket is pointed at the login server first.
    if (!loadError.empty()) {
        statusLabel->setText("Loading failed: " + loadError);
        if (!failureReported) {
            sendReport(false, loadError, true);
            failureReported = true;
        }
    } else if (ready) {
        // The finish has hidden the bar.
    } else if (versionSocket != kNoNetHandle) {
        // While the version request is open, the checking text replaces the bar.
        statusLabel->setText(kCheckingText);
    } else if (subScreens.empty()) {
        // The bar is drawn only while subScreens is empty.
        showProgress();
    }
    // The loaded report goes out once, on the first frame everything is ready, without
    // reconnecting; it is sent even after a failure report.
    if (ready && !loadedReported) {
        sendReport(true, "", false);
        loadedReported = true;
    }
}

// Sums each stage's load and init fractions by weight. With weights 0.1 and 0.15 for every stage,
// sounds fully read and 0.2 initialised give 0.1 + 0.03 = 0.13, shown as 13%, with the bar cropped
// to 0.13 of its width.
void InitialScreen::showProgress() {
    const auto& weights = loadingWeights();
    double p = 0.0;
    for (size_t i = 0; i < stages.size(); ++i) {
        p += weights[2 * i] * stages[i].loadFraction();
        p += weights[2 * i + 1] * stages[i].initFraction->load();
    }
    // Nothing makes the weights sum to 1; any total above 0.99 is held there, so the bar never
    // looks done before finishLoading hides it.
    const double fill = p > kMostShown ? kMostShown : p;
    statusLabel->setText(std::string(kLoadingText) + fixedText(100.0 * fill, 0) + "%");
    statusLabel->setImageCropRect(0.0f, 0.0f, static_cast<float>(fill), 1.0f);
}
