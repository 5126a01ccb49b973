#include "frontend/login_screen.h"

#include <iostream>

#include "core/config_mgr.h"
#include "frontend/prompt_for_update_screen.h"
#include "platform/process.h"

namespace {
namespace style = frontend_style;

constexpr int kBackgroundImage = 332;
constexpr int kGenericLabelImage = 319;
constexpr int kTitleImage = 427;
constexpr int kButtonImage = 354;

// Box text starts this far in from the box's edges (fraction of its width).
constexpr float kBoxTextInset = 0.03f;

const WidgetStyle kBackdropStyle{{0, 0, 0, 0.6}, std::nullopt};
// A red gain above 1: the title image is drawn redder than its pixels.
const WidgetStyle kTitleStyle{{2.5, 1, 1, 1}, std::nullopt};
}  // namespace

BinaryData loadServerKeyPack(const std::string& fileName, int exitCode, PublicRsaKey& key) {
    const std::string path = ConfigMgr::getInstance()->getValue(ConfigKey::CONTENT_DIR) + fileName;
    BinaryData record;
    // An empty key would only fail later, at every encryption of the login;
    // a pack without a usable key is treated as no pack at all.
    if (!record.load(path) || !key.load(record)) {
        std::cerr << "error opening " << path << std::endl;
        platform::pauseAndExit(exitCode);
    }
    return record;
}

void layOutWidget(Screen& screen, LabelGfx& widget, const WidgetStyle& style, float x0, float y0,
                  float x1, float y1) {
    widget.setColor(style.colour.r, style.colour.g, style.colour.b, style.colour.a);
    if (style.textColour) {
        const WidgetStyle::Rgba& c = *style.textColour;
        widget.text->setColor(c.r, c.g, c.b, c.a);
    }
    widget.setHAlign(style.hAlign);
    widget.setVAlign(style.vAlign);
    widget.textInset = style.textInset;
    screen.setWidgetRect(&widget, x0, y0, x1, y1);
}

LoginScreen::LoginScreen(Camera* camera_, GlWindow* window_, InitialScreen* initialScreen_,
                         const ByteArray& contentDigest_)
    : Screen(camera_, window_),
      initialScreen(initialScreen_),
      backdropLabel(camera_, window_, kGenericLabelImage),
      titleLabel(camera_, window_, kTitleImage),
      accountNameLabel(camera_, window_, kGenericLabelImage),
      accountNameBox(camera_, window_, kButtonImage),
      passwordLabel(camera_, window_, kGenericLabelImage),
      passwordBox(camera_, window_, kButtonImage),
      loginButton(camera_, window_, kButtonImage),
      cancelButton(camera_, window_, kButtonImage),
      statusText(camera_, window_, kGenericLabelImage),
      clientPrivateKey(generateRandomKeyPair()),
      clientPublicKey(getPub(clientPrivateKey)),
      contentDigest(contentDigest_) {
    (void)loadServerKeyPack(kKeyPackName, kKeyPackMissingExit, serverKey);
    backgroundImageId = kBackgroundImage;
    // The boxes come after both labels and before the buttons, so Tab runs
    // account name, password, Login, Cancel.
    for (LabelGfx* widget :
         {&backdropLabel, &titleLabel, &accountNameLabel, &passwordLabel,
          static_cast<LabelGfx*>(&accountNameBox), static_cast<LabelGfx*>(&passwordBox),
          static_cast<LabelGfx*>(&loginButton), static_cast<LabelGfx*>(&cancelButton),
          static_cast<LabelGfx*>(&statusText)}) {
        addWidget(widget);
    }
}

LoginScreen::~LoginScreen() = default;

void LoginScreen::build() {
    Screen::build();
    if (!updatePrompt) {
        updatePrompt = std::make_unique<PromptForUpdateScreen>(camera, window);
        updatePrompt->build();
    }

    const WidgetStyle boxStyle = style::textBox(kBoxTextInset);
    layOutWidget(*this, backdropLabel, kBackdropStyle, 0.3f, 0.89f, 0.7f, 0.974f);
    layOutWidget(*this, titleLabel, kTitleStyle, 0.3f, 0.9f, 0.7f, 0.964f);
    layOutWidget(*this, accountNameLabel, style::kFieldLabel, 0.0f, 0.6f, 0.3f, 0.68f);
    layOutWidget(*this, passwordLabel, style::kFieldLabel, 0.0f, 0.5f, 0.3f, 0.58f);
    layOutWidget(*this, accountNameBox, boxStyle, 0.33f, 0.6f, 0.68f, 0.68f);
    layOutWidget(*this, passwordBox, boxStyle, 0.33f, 0.5f, 0.68f, 0.58f);
    layOutWidget(*this, loginButton, style::kButton, 0.6f, 0.02f, 0.78f, 0.1f);
    layOutWidget(*this, cancelButton, style::kButton, 0.8f, 0.02f, 0.98f, 0.1f);
    layOutWidget(*this, statusText, style::kStatus, 0.05f, 0.2f, 0.8f, 0.4f);

    accountNameLabel.setText("Account Name:");
    passwordLabel.setText("Password:");
    accountNameBox.setText("");
    accountNameBox.maxLength = kAccountNameMaxLength;
    passwordBox.setText("");
    passwordBox.maxLength = kPasswordMaxLength;
    loginButton.setText("Login");
    cancelButton.setText("Cancel");
    statusText.setText("");
}

void LoginScreen::onButtonClicked(LabelGfx* /*widget*/) {}

bool LoginScreen::onEnterPressed() {
    return false;
}
