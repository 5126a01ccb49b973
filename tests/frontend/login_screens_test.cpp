#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/binary_data.h"
#include "core/byte_array.h"
#include "core/config_mgr.h"
#include "core/timer.h"
#include "frontend/create_acct_screen.h"
#include "frontend/login_screen.h"
#include "frontend/prompt_for_update_screen.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/gl_window.h"
#include "gfx/image_pack.h"
#include "gfx/input_listener.h"
#include "gfx/shader_mgr.h"
#include "net/private_rsa_key.h"
#include "net/public_rsa_key.h"
#include "platform/window/virtual_keys.h"
#include "support/common/private_data_home.h"
#include "support/common/temp_dir.h"
#include "support/gl/gl_test_env.h"

namespace {

// The configuration of this binary lives in a fresh folder, never in the user's.
const bool kAppDataIsolated = (usePrivateDataHome(), true);

constexpr uint32_t kPublicKeyType = 10;
constexpr uint32_t kPrivateKeyType = 9;

ConfigMgr* config() {
    return ConfigMgr::getInstance();
}

// Points CONTENT_DIR at a folder (with its trailing '/') and back when it goes.
class ScopedContentDir {
public:
    explicit ScopedContentDir(const std::string& folder)
        : old(config()->getValue(ConfigKey::CONTENT_DIR)) {
        config()->setValue(ConfigKey::CONTENT_DIR, folder, false);
    }
    ~ScopedContentDir() { config()->setValue(ConfigKey::CONTENT_DIR, old, false); }
    ScopedContentDir(const ScopedContentDir&) = delete;
    ScopedContentDir& operator=(const ScopedContentDir&) = delete;

private:
    std::string old;
};

// Both key packs as the content kit writes them: a type-10 record (a 32-bit
// DER length and the X.509 DER), one server key each, saved uncompressed.
// Made once per process: each key costs a 2048-bit generation.
struct KeyPacks {
    KeyPacks()
        : loginKey(getPub(generateRandomKeyPair())), accountKey(getPub(generateRandomKeyPair())) {
        saved = loginKey.getBinary().save(dir.file(LoginScreen::kKeyPackName), false) &&
                accountKey.getBinary().save(dir.file(CreateAcctScreen::kKeyPackName), false);
    }
    // The folder for CONTENT_DIR.
    [[nodiscard]] std::string folder() const { return dir.path() + "/"; }

    TempDir dir;
    PublicRsaKey loginKey;
    PublicRsaKey accountKey;
    // Without both packs a screen would end the test program.
    bool saved = false;
};

const KeyPacks& keyPacks() {
    static const KeyPacks packs;
    return packs;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The private key decrypts what its public half encrypted, in one block of
// a 2048-bit modulus.
void expectWorkingPair(const PrivateRsaKey& privateKey, const PublicRsaKey& publicKey) {
    ASSERT_FALSE(privateKey.isEmpty());
    ASSERT_TRUE(publicKey.canEncrypt());
    EXPECT_TRUE(publicKey == getPub(privateKey)) << "the public key is the pair's own half";
    const std::string secret = "account name and password";
    const ByteArray plain(secret.data(), secret.size());
    const ByteArray cipher = publicKey.encrypt(plain);
    EXPECT_EQ(cipher.size, 256u) << "one block of a 2048-bit key";
    EXPECT_TRUE(privateKey.decrypt(cipher) == plain);
}

// The screens without a GL context: construction makes no GL call.
class KeyPackTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kAppDataIsolated); }

    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
};

class LoginScreenKeys : public KeyPackTest {};
class CreateAcctScreenKeys : public KeyPackTest {};

}  // namespace

TEST_F(LoginScreenKeys, loadsTheLoginServerKeyAndMakesAPairOfItsOwn) {
    ASSERT_TRUE(keyPacks().saved);
    const ByteArray digest = sha256Bytes("content", 7);
    const ScopedContentDir content(keyPacks().folder());
    const LoginScreen screen(&camera, &window, nullptr, digest);
    EXPECT_TRUE(screen.serverKey.der == keyPacks().loginKey.der);
    EXPECT_TRUE(screen.serverKey.canEncrypt());
    EXPECT_TRUE(screen.contentDigest == digest);
    EXPECT_FALSE(screen.clientPublicKey == screen.serverKey);
    expectWorkingPair(screen.clientPrivateKey, screen.clientPublicKey);
    EXPECT_EQ(screen.backgroundImageId, 332);
    EXPECT_TRUE(screen.pendingStatus.empty());
    EXPECT_EQ(screen.updatePrompt, nullptr) << "made by build, not by the constructor";
}

TEST_F(CreateAcctScreenKeys, loadsTheAccountServerKeyDigestsItsPackAndStartsOnTheForm) {
    ASSERT_TRUE(keyPacks().saved);
    const std::string packPath = keyPacks().dir.file(CreateAcctScreen::kKeyPackName);
    const ScopedContentDir content(keyPacks().folder());
    CreateAcctScreen screen(&camera, &window, nullptr);
    EXPECT_TRUE(screen.serverKey.der == keyPacks().accountKey.der);
    EXPECT_TRUE(screen.serverKey.canEncrypt());
    expectWorkingPair(screen.clientPrivateKey, screen.clientPublicKey);

    // The digest covers the whole record, header included: for a pack saved
    // uncompressed that is the file itself.
    const BinaryData record(packPath);
    EXPECT_TRUE(screen.accountKeyPackDigest == sha256Binary(record));
    const std::vector<uint8_t> bytes = fileBytes(packPath);
    EXPECT_TRUE(screen.accountKeyPackDigest == sha256Bytes(bytes.data(), bytes.size()));
    EXPECT_EQ(screen.accountKeyPackDigest.size, 32u);

    EXPECT_EQ(screen.loginScreen, nullptr);
    EXPECT_EQ(screen.updatePrompt, nullptr);
    EXPECT_EQ(screen.backgroundImageId, 332);
    EXPECT_EQ(screen.focusedWidget(), &screen.accountNameBox);
    EXPECT_FALSE(screen.createButton.hidden);
    EXPECT_TRUE(screen.codeBox.hidden);
    EXPECT_TRUE(screen.confirmButton.hidden);
}

namespace {

// What a key pack holds when a screen must refuse it.
enum class BadPack { Missing, PrivateKeyRecord, UndecodableKey };

struct BadPackCase {
    const char* name;
    BadPack kind;
};

const BadPackCase kBadPacks[] = {
    {"missing", BadPack::Missing},
    {"privateKeyRecord", BadPack::PrivateKeyRecord},
    {"undecodableKey", BadPack::UndecodableKey},
};

// A folder that does not exist, so the whole path can be matched.
constexpr const char* kNoFolder = "/nonexistent/eq-content/";

// Writes the bad pack and returns its folder for CONTENT_DIR. The folder is
// the process's private data folder: the death test's child ends in exit(),
// which destroys none of its locals but removes that folder.
std::string writeBadPack(const char* fileName, BadPack kind) {
    const std::string folder = usePrivateDataHome() + "/";
    EXPECT_NE(folder, "/");
    switch (kind) {
        case BadPack::Missing:
            return kNoFolder;
        case BadPack::PrivateKeyRecord: {
            // A well-formed record of the wrong type: the client's own key.
            BinaryData record = generateRandomKeyPair().getBinary();
            EXPECT_EQ(record.getType(), kPrivateKeyType);
            record.save(folder + fileName, false);
            break;
        }
        case BadPack::UndecodableKey: {
            BinaryData record(kPublicKeyType);
            const std::array<uint8_t, 64> noKey{};
            record.append(static_cast<uint32_t>(noKey.size()));
            record.appendBytes(noKey.data(), noKey.size());
            record.save(folder + fileName, false);
            break;
        }
    }
    return folder;
}

// The line that names the pack. A written pack lies in a temporary folder
// that the death test's child makes anew, so only its file name is matched.
std::string errorLinePattern(const char* fileName, BadPack kind) {
    std::string pattern = "error opening ";
    pattern += kind == BadPack::Missing ? kNoFolder : "[^\n]*/";
    for (const char* c = fileName; *c != '\0'; ++c) {
        if (*c == '.') {
            pattern += '\\';
        }
        pattern += *c;
    }
    return pattern + "\n";
}

class LoginScreenDeathTest : public KeyPackTest,
                             public ::testing::WithParamInterface<BadPackCase> {};
class CreateAcctScreenDeathTest : public KeyPackTest,
                                  public ::testing::WithParamInterface<BadPackCase> {};

}  // namespace

TEST_P(LoginScreenDeathTest, endsTheProcessWith566WithoutAUsableKeyPack) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const ScopedContentDir content(writeBadPack("pack4.zla", GetParam().kind));
            const LoginScreen screen(&camera, &window, nullptr, ByteArray());
        },
        ::testing::ExitedWithCode(566 & 0xFF), errorLinePattern("pack4.zla", GetParam().kind));
}

TEST_P(CreateAcctScreenDeathTest, endsTheProcessWith565WithoutAUsableKeyPack) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const ScopedContentDir content(writeBadPack("pack6.zla", GetParam().kind));
            const CreateAcctScreen screen(&camera, &window, nullptr);
        },
        ::testing::ExitedWithCode(565 & 0xFF), errorLinePattern("pack6.zla", GetParam().kind));
}

INSTANTIATE_TEST_SUITE_P(Frontend, LoginScreenDeathTest, ::testing::ValuesIn(kBadPacks),
                         [](const auto& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Frontend, CreateAcctScreenDeathTest, ::testing::ValuesIn(kBadPacks),
                         [](const auto& p) { return std::string(p.param.name); });

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 450;

struct Rgba {
    double r, g, b, a;
};

constexpr Rgba kRedText{0.8, 0.1, 0.1, 1};
constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kBoxColour{0.4, 0.1, 0.1, 1};
constexpr Rgba kButtonColour{0.6, 0, 0, 1};
constexpr Rgba kButtonText{0.3, 0.1, 0.1, 1};

// How build must leave one widget.
using Rect = std::array<float, 4>;

struct WidgetRow {
    const char* name;
    LabelGfx* widget;
    int imageId;
    Rect rect;
    Rgba colour;
    std::optional<Rgba> textColour;
    std::string text;
    int hAlign = 1;
    int vAlign = 1;
    float inset = 0.0f;
    // Text boxes only.
    uint64_t maxLength = 0;
};

// The kinds of rows the two screens' tables are made of.
WidgetRow imageRow(const char* name, LabelGfx& w, int imageId, Rect rect, Rgba colour) {
    return {name, &w, imageId, rect, colour, std::nullopt, ""};
}
WidgetRow labelRow(const char* name, LabelGfx& w, Rect rect, const char* text) {
    return {name, &w, 319, rect, kClear, kRedText, text, 0};
}
WidgetRow boxRow(const char* name, LabelGfx& w, Rect rect, float inset, uint64_t maxLength) {
    return {name, &w, 354, rect, kBoxColour, kRedText, "", 2, 1, inset, maxLength};
}
WidgetRow buttonRow(const char* name, LabelGfx& w, Rect rect, const char* text) {
    return {name, &w, 354, rect, kButtonColour, kButtonText, text};
}
WidgetRow statusRow(LabelGfx& w, Rect rect) {
    return {"status", &w, 319, rect, kClear, kRedText, "", 2, 0};
}

void expectColour(const ColorRgba& actual, const Rgba& expected) {
    const ColorRgba want = colorFromDoubles(expected.r, expected.g, expected.b, expected.a);
    EXPECT_FLOAT_EQ(actual.r, want.r);
    EXPECT_FLOAT_EQ(actual.g, want.g);
    EXPECT_FLOAT_EQ(actual.b, want.b);
    EXPECT_FLOAT_EQ(actual.a, want.a);
}

void expectLayout(const std::vector<WidgetRow>& rows) {
    constexpr float kTolerance = 1e-6f;
    for (const WidgetRow& row : rows) {
        SCOPED_TRACE(row.name);
        LabelGfx& w = *row.widget;
        EXPECT_EQ(w.imageId, row.imageId);
        EXPECT_NEAR(w.getX0(), row.rect[0], kTolerance);
        EXPECT_NEAR(w.getY0(), row.rect[1], kTolerance);
        EXPECT_NEAR(w.getX1(), row.rect[2], kTolerance);
        EXPECT_NEAR(w.getY1(), row.rect[3], kTolerance);
        expectColour(w.color, row.colour);
        if (row.textColour) {
            expectColour(w.text->color, *row.textColour);
        }
        EXPECT_EQ(w.text->hAlign, row.hAlign);
        EXPECT_EQ(w.text->vAlign, row.vAlign);
        // The inset narrows the text inside the placed widget.
        const double inset = (row.rect[2] - row.rect[0]) * row.inset;
        EXPECT_NEAR(w.text->x0, row.rect[0] + inset, kTolerance);
        EXPECT_NEAR(w.text->x1, row.rect[2] - inset, kTolerance);
        if (auto* box = dynamic_cast<TextEntryBoxGfx*>(&w)) {
            EXPECT_EQ(box->getEnteredText(), row.text);
            EXPECT_EQ(box->maxLength, row.maxLength);
        } else {
            EXPECT_EQ(w.getText(), row.text);
        }
    }
}

// Presses Tab until the focus is back where it started (at most once per
// focusable widget) and returns each widget that took it.
std::vector<LabelGfx*> tabWalk(Screen& screen) {
    KeyState keys;
    LabelGfx* const start = screen.focusedWidget();
    std::vector<LabelGfx*> walk;
    for (size_t i = 0; i < screen.focusOrder.size(); ++i) {
        screen.keyDown(vk::Tab, keys);
        walk.push_back(screen.focusedWidget());
        if (walk.back() == start) {
            break;
        }
    }
    return walk;
}

// Types the text into the box through the screen, as the window passes
// characters on, and returns what the box kept.
std::string typeInto(Screen& screen, TextEntryBoxGfx& box, const std::string& text) {
    KeyState keys;
    screen.setFocus(&box);
    for (const char c : text) {
        screen.charTyped(c, keys);
    }
    return box.getEnteredText();
}

// The screens on the test's GL context, built as the initial screen builds
// them once the content is loaded, with the fonts and the early images the
// content kit generates and key packs of the test.
class ScreenGlTest : public GlShaderTest {
protected:
    void SetUp() override {
        GlShaderTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(kAppDataIsolated);
        static const bool contentLoaded = [] {
            loadFontPack();
            loadEarlyImages();
            return true;
        }();
        ASSERT_TRUE(contentLoaded);
        ASSERT_TRUE(isImageLoaded(332) && isImageLoaded(427));
        camera.setViewport(kWidth, kHeight);
        camera.update();
    }

    // Draws the screen as the run loop's main pass does, into an off-screen
    // target the size of the test window.
    void draw(Screen& screen) {
        if (!target) {
            target = std::make_unique<OffscreenTarget>(kWidth, kHeight);
        }
        camera.update();
        ShaderMgr* shaders = ShaderMgr::instance();
        shaders->selectModelStack();
        shaders->loadIdentity();
        shaders->updateMatrices();
        target->clear(0.0f, 0.0f, 0.0f, 1.0f);
        screen.draw();
        EXPECT_EQ(gltest::takeGlError(), 0u);
    }

    // The object id drawn at the middle of a widget's rectangle.
    [[nodiscard]] int idAtMiddleOf(const LabelGfx& w) const {
        const double x = (w.getX0() + w.getX1()) / 2.0 * kWidth;
        const double y = (w.getY0() + w.getY1()) / 2.0 * kHeight;
        return static_cast<int>(target->objId(static_cast<int>(x), static_cast<int>(y)));
    }

    // Draws the screen and leaves it as a PNG in the working directory for
    // a person to look at.
    void savePicture(Screen& screen, const std::string& fileName) {
        draw(screen);
        ASSERT_TRUE(target->savePicture(fileName));
    }

    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    std::unique_ptr<OffscreenTarget> target;
};

// One screen of type S, made from the test's key packs and built.
template <typename S>
class BuiltScreenGl : public ScreenGlTest {
protected:
    void SetUp() override {
        ScreenGlTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        ASSERT_TRUE(keyPacks().saved);
        const ScopedContentDir content(keyPacks().folder());
        screen = makeScreen();
        screen->build();
    }
    void TearDown() override {
        screen.reset();
        target.reset();
        ScreenGlTest::TearDown();
    }

    virtual std::unique_ptr<S> makeScreen() = 0;

    std::unique_ptr<S> screen;
};

class LoginScreenGl : public BuiltScreenGl<LoginScreen> {
protected:
    std::unique_ptr<LoginScreen> makeScreen() override {
        return std::make_unique<LoginScreen>(&camera, &window, nullptr, ByteArray());
    }
};

class CreateAcctScreenGl : public BuiltScreenGl<CreateAcctScreen> {
protected:
    std::unique_ptr<CreateAcctScreen> makeScreen() override {
        return std::make_unique<CreateAcctScreen>(&camera, &window, nullptr);
    }
};

}  // namespace

TEST_F(LoginScreenGl, buildPlacesPaintsAndLabelsEveryWidgetAgainAndAgain) {
    LoginScreen& s = *screen;
    const std::vector<WidgetRow> rows{
        imageRow("backdrop", s.backdropLabel, 319, {0.3f, 0.89f, 0.7f, 0.974f}, {0, 0, 0, 0.6}),
        imageRow("title", s.titleLabel, 427, {0.3f, 0.9f, 0.7f, 0.964f}, {2.5, 1, 1, 1}),
        labelRow("account name label", s.accountNameLabel, {0, 0.6f, 0.3f, 0.68f}, "Account Name:"),
        labelRow("password label", s.passwordLabel, {0, 0.5f, 0.3f, 0.58f}, "Password:"),
        boxRow("account name box", s.accountNameBox, {0.33f, 0.6f, 0.68f, 0.68f}, 0.03f, 15),
        boxRow("password box", s.passwordBox, {0.33f, 0.5f, 0.68f, 0.58f}, 0.03f, 25),
        buttonRow("login", s.loginButton, {0.6f, 0.02f, 0.78f, 0.1f}, "Login"),
        buttonRow("cancel", s.cancelButton, {0.8f, 0.02f, 0.98f, 0.1f}, "Cancel"),
        statusRow(s.statusText, {0.05f, 0.2f, 0.8f, 0.4f}),
    };
    {
        SCOPED_TRACE("first build");
        expectLayout(rows);
    }
    ASSERT_NE(s.updatePrompt, nullptr);
    const PromptForUpdateScreen* prompt = s.updatePrompt.get();
    EXPECT_FALSE(prompt->updateButton.getText().empty()) << "the prompt is built too";

    // A second build keeps the prompt, empties the boxes again and lays
    // everything out the same.
    s.accountNameBox.setText("typed before");
    s.build();
    EXPECT_EQ(s.updatePrompt.get(), prompt);
    SCOPED_TRACE("second build");
    expectLayout(rows);
}

TEST_F(LoginScreenGl, drawsInOrderAndTabsThroughNamePasswordLoginCancel) {
    LoginScreen& s = *screen;
    const std::vector<LabelGfx*> drawOrder{&s.backdropLabel, &s.titleLabel,     &s.accountNameLabel,
                                           &s.passwordLabel, &s.accountNameBox, &s.passwordBox,
                                           &s.loginButton,   &s.cancelButton,   &s.statusText};
    EXPECT_EQ(s.widgets, drawOrder);
    s.setFocus(&s.accountNameBox);
    EXPECT_EQ(tabWalk(s), (std::vector<LabelGfx*>{&s.passwordBox, &s.loginButton, &s.cancelButton,
                                                  &s.accountNameBox}));
}

TEST_F(LoginScreenGl, boxesStopAtTheirMaximumLength) {
    const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789";
    EXPECT_EQ(typeInto(*screen, screen->accountNameBox, "adventurer12345"), "adventurer12345");
    screen->accountNameBox.setText("");
    EXPECT_EQ(typeInto(*screen, screen->accountNameBox, "adventurer123456"), "adventurer12345")
        << "a 16th character cannot be typed";
    EXPECT_EQ(typeInto(*screen, screen->passwordBox, typed), typed.substr(0, 25));
}

TEST_F(LoginScreenGl, pictureShowsTheFormWhereItWasPlaced) {
    LoginScreen& s = *screen;
    (void)typeInto(s, s.accountNameBox, "adventurer");
    (void)typeInto(s, s.passwordBox, "secret");
    savePicture(s, "login_screen.png");
    for (const LabelGfx* w : {static_cast<const LabelGfx*>(&s.accountNameBox),
                              static_cast<const LabelGfx*>(&s.passwordBox),
                              static_cast<const LabelGfx*>(&s.loginButton),
                              static_cast<const LabelGfx*>(&s.cancelButton)}) {
        EXPECT_EQ(idAtMiddleOf(*w), w->getObjId());
    }
    EXPECT_EQ(s.passwordBox.getText().substr(0, 6), "******");
}

TEST_F(CreateAcctScreenGl, buildPlacesPaintsAndLabelsEveryWidget) {
    CreateAcctScreen& s = *screen;
    ASSERT_NE(s.updatePrompt, nullptr);
    EXPECT_FALSE(s.updatePrompt->updateButton.getText().empty()) << "the prompt is built too";

    struct Field {
        const char* name;
        LabelGfx* label;
        TextEntryBoxGfx* box;
        const char* caption;
        float y0;
        float y1;
        uint64_t maxLength;
    };
    const Field fields[] = {
        {"account name", &s.accountNameLabel, &s.accountNameBox, "Account Name:", 0.9f, 0.98f, 15},
        {"password", &s.passwordLabel, &s.passwordBox, "Password:", 0.8f, 0.88f, 25},
        {"confirm password", &s.confirmPasswordLabel, &s.confirmPasswordBox,
         "Confirm Password:", 0.7f, 0.78f, 25},
        {"email", &s.emailLabel, &s.emailBox, "Email:", 0.6f, 0.68f, 40},
        {"question", &s.secretQuestionLabel, &s.secretQuestionBox, "Secret Question:", 0.5f, 0.58f,
         40},
        {"answer", &s.secretAnswerLabel, &s.secretAnswerBox, "Secret Answer:", 0.4f, 0.48f, 40},
        // The code row lies on the account-name row.
        {"code", &s.codeLabel, &s.codeBox, "Emailed Code:", 0.9f, 0.98f, 40},
    };
    std::vector<WidgetRow> rows;
    for (const Field& f : fields) {
        rows.push_back(labelRow(f.name, *f.label, {0, f.y0, 0.3f, f.y1}, f.caption));
        rows.push_back(boxRow(f.name, *f.box, {0.33f, f.y0, 0.98f, f.y1}, 0.01f, f.maxLength));
    }
    rows.push_back(statusRow(s.statusText, {0, 0.1f, 0.55f, 0.35f}));
    // Confirm takes Create's place.
    rows.push_back(buttonRow("create", s.createButton, {0.6f, 0.02f, 0.78f, 0.1f}, "Create"));
    rows.push_back(buttonRow("confirm", s.confirmButton, {0.6f, 0.02f, 0.78f, 0.1f}, "Confirm"));
    rows.push_back(buttonRow("cancel", s.cancelButton, {0.8f, 0.02f, 0.98f, 0.1f}, "Cancel"));
    expectLayout(rows);

    // Labels, status, boxes, buttons: the boxes lead the focus order.
    const std::vector<LabelGfx*> drawOrder{
        &s.accountNameLabel,  &s.passwordLabel,       &s.confirmPasswordLabel,
        &s.emailLabel,        &s.secretQuestionLabel, &s.secretAnswerLabel,
        &s.codeLabel,         &s.statusText,          &s.accountNameBox,
        &s.passwordBox,       &s.confirmPasswordBox,  &s.emailBox,
        &s.secretQuestionBox, &s.secretAnswerBox,     &s.codeBox,
        &s.createButton,      &s.confirmButton,       &s.cancelButton};
    EXPECT_EQ(s.widgets, drawOrder);
}

namespace {

enum class Step { Form, Code };

struct StepCase {
    const char* name;
    Step step;
};

const StepCase kSteps[] = {{"form", Step::Form}, {"code", Step::Code}};

class CreateAcctScreenSteps : public CreateAcctScreenGl,
                              public ::testing::WithParamInterface<StepCase> {};

}  // namespace

TEST_P(CreateAcctScreenSteps, showOnlyTheirRowsFocusTheirFirstBoxAndTabThroughThem) {
    CreateAcctScreen& s = *screen;
    const bool form = GetParam().step == Step::Form;
    // From the other step, so every widget changes its state.
    if (form) {
        s.showCodeStep();
        s.showFormStep();
    } else {
        s.showFormStep();
        s.showCodeStep();
    }
    const std::vector<LabelGfx*> formWidgets{
        &s.accountNameLabel,     &s.accountNameBox,     &s.passwordLabel,     &s.passwordBox,
        &s.confirmPasswordLabel, &s.confirmPasswordBox, &s.emailLabel,        &s.emailBox,
        &s.secretQuestionLabel,  &s.secretQuestionBox,  &s.secretAnswerLabel, &s.secretAnswerBox,
        &s.createButton};
    const std::vector<LabelGfx*> codeWidgets{&s.codeLabel, &s.codeBox, &s.confirmButton};
    for (LabelGfx* w : formWidgets) {
        EXPECT_EQ(w->hidden, !form) << w->getText();
    }
    for (LabelGfx* w : codeWidgets) {
        EXPECT_EQ(w->hidden, form) << w->getText();
    }
    EXPECT_FALSE(s.statusText.hidden);
    EXPECT_FALSE(s.cancelButton.hidden);

    LabelGfx* first = form ? static_cast<LabelGfx*>(&s.accountNameBox) : &s.codeBox;
    EXPECT_EQ(s.focusedWidget(), first);
    EXPECT_TRUE(first->focused);
    const std::vector<LabelGfx*> expectedWalk =
        form ? std::vector<LabelGfx*>{&s.passwordBox,       &s.confirmPasswordBox, &s.emailBox,
                                      &s.secretQuestionBox, &s.secretAnswerBox,    &s.createButton,
                                      &s.cancelButton,      &s.accountNameBox}
             : std::vector<LabelGfx*>{&s.confirmButton, &s.cancelButton, &s.codeBox};
    EXPECT_EQ(tabWalk(s), expectedWalk);

    // Create and Confirm share a place; only the step's own is drawn there.
    draw(s);
    const ButtonGfx& shown = form ? s.createButton : s.confirmButton;
    EXPECT_EQ(idAtMiddleOf(shown), shown.getObjId());
    EXPECT_EQ(idAtMiddleOf(*first), first->getObjId());
}

INSTANTIATE_TEST_SUITE_P(Frontend, CreateAcctScreenSteps, ::testing::ValuesIn(kSteps),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CreateAcctScreenGl, boxesStopAtTheirMaximumLength) {
    CreateAcctScreen& s = *screen;
    const std::string typed(60, 'x');
    const std::pair<TextEntryBoxGfx*, size_t> limits[] = {
        {&s.accountNameBox, 15}, {&s.passwordBox, 25},       {&s.confirmPasswordBox, 25},
        {&s.emailBox, 40},       {&s.secretQuestionBox, 40}, {&s.secretAnswerBox, 40},
        {&s.codeBox, 40},
    };
    for (const auto& [box, limit] : limits) {
        EXPECT_EQ(typeInto(s, *box, typed).size(), limit);
    }
}

TEST_F(CreateAcctScreenGl, pictureShowsTheForm) {
    CreateAcctScreen& s = *screen;
    (void)typeInto(s, s.accountNameBox, "adventurer");
    (void)typeInto(s, s.passwordBox, "secret");
    (void)typeInto(s, s.confirmPasswordBox, "secret");
    (void)typeInto(s, s.emailBox, "adventurer@example.org");
    s.setFocus(&s.accountNameBox);
    savePicture(s, "create_acct_screen.png");
    EXPECT_EQ(idAtMiddleOf(s.emailBox), s.emailBox.getObjId());
}
