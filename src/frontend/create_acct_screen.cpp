#include "frontend/create_acct_screen.h"

#include <array>

#include "frontend/login_screen.h"
#include "frontend/prompt_for_update_screen.h"

namespace {
namespace style = frontend_style;

constexpr int kBackgroundImage = 332;
constexpr int kGenericLabelImage = 319;
constexpr int kButtonImage = 354;

// Box text starts this far in from the box's edges (fraction of its width).
constexpr float kBoxTextInset = 0.01f;

// One labelled text box; the form rows run down the screen from the top,
// and the code row takes the first row's place in the code step.
struct Field {
    LabelGfx* label;
    TextEntryBoxGfx* box;
    const char* caption;
    uint64_t maxLength;
};

constexpr size_t kFormRows = 6;

std::array<Field, kFormRows> formFields(CreateAcctScreen& s) {
    return {{
        {&s.accountNameLabel, &s.accountNameBox,
         "Account Name:", CreateAcctScreen::kAccountNameMaxLength},
        {&s.passwordLabel, &s.passwordBox, "Password:", CreateAcctScreen::kPasswordMaxLength},
        {&s.confirmPasswordLabel, &s.confirmPasswordBox,
         "Confirm Password:", CreateAcctScreen::kPasswordMaxLength},
        {&s.emailLabel, &s.emailBox, "Email:", CreateAcctScreen::kTextMaxLength},
        {&s.secretQuestionLabel, &s.secretQuestionBox,
         "Secret Question:", CreateAcctScreen::kTextMaxLength},
        {&s.secretAnswerLabel, &s.secretAnswerBox,
         "Secret Answer:", CreateAcctScreen::kTextMaxLength},
    }};
}

Field codeField(CreateAcctScreen& s) {
    return {&s.codeLabel, &s.codeBox, "Emailed Code:", CreateAcctScreen::kTextMaxLength};
}

// Fractions of row i: 0.08 high, 0.1 apart, the first at the top.
float rowBottom(size_t row) {
    return 0.9f - 0.1f * static_cast<float>(row);
}
float rowTop(size_t row) {
    return 0.98f - 0.1f * static_cast<float>(row);
}
}  // namespace

CreateAcctScreen::CreateAcctScreen(Camera* camera_, GlWindow* window_,
                                   InitialScreen* initialScreen_)
    : Screen(camera_, window_),
      initialScreen(initialScreen_),
      accountNameLabel(camera_, window_, kGenericLabelImage),
      accountNameBox(camera_, window_, kButtonImage),
      passwordLabel(camera_, window_, kGenericLabelImage),
      passwordBox(camera_, window_, kButtonImage),
      confirmPasswordLabel(camera_, window_, kGenericLabelImage),
      confirmPasswordBox(camera_, window_, kButtonImage),
      emailLabel(camera_, window_, kGenericLabelImage),
      emailBox(camera_, window_, kButtonImage),
      secretQuestionLabel(camera_, window_, kGenericLabelImage),
      secretQuestionBox(camera_, window_, kButtonImage),
      secretAnswerLabel(camera_, window_, kGenericLabelImage),
      secretAnswerBox(camera_, window_, kButtonImage),
      codeLabel(camera_, window_, kGenericLabelImage),
      codeBox(camera_, window_, kButtonImage),
      statusText(camera_, window_, kGenericLabelImage),
      createButton(camera_, window_, kButtonImage),
      confirmButton(camera_, window_, kButtonImage),
      cancelButton(camera_, window_, kButtonImage),
      clientPrivateKey(generateRandomKeyPair()),
      clientPublicKey(getPub(clientPrivateKey)) {
    const BinaryData pack = loadServerKeyPack(kKeyPackName, kKeyPackMissingExit, serverKey);
    accountKeyPackDigest = sha256Binary(pack);

    backgroundImageId = kBackgroundImage;
    // Every label before every box, so Tab walks the boxes top to bottom,
    // then Create (or Confirm) and Cancel.
    const auto form = formFields(*this);
    const Field code = codeField(*this);
    for (const Field& field : form) {
        addWidget(field.label);
    }
    addWidget(code.label);
    addWidget(&statusText);
    for (const Field& field : form) {
        addWidget(field.box);
    }
    addWidget(code.box);
    addWidget(&createButton);
    addWidget(&confirmButton);
    addWidget(&cancelButton);
    showFormStep();
}

CreateAcctScreen::~CreateAcctScreen() = default;

void CreateAcctScreen::build() {
    Screen::build();
    if (!updatePrompt) {
        updatePrompt = std::make_unique<PromptForUpdateScreen>(camera, window);
        updatePrompt->build();
    }

    const WidgetStyle boxStyle = style::textBox(kBoxTextInset);
    const auto layOutRow = [this, &boxStyle](const Field& field, size_t row) {
        layOutWidget(*this, *field.label, style::kFieldLabel, 0.0f, rowBottom(row), 0.3f,
                     rowTop(row));
        layOutWidget(*this, *field.box, boxStyle, 0.33f, rowBottom(row), 0.98f, rowTop(row));
        field.label->setText(field.caption);
        field.box->setText("");
        field.box->maxLength = field.maxLength;
    };
    const auto form = formFields(*this);
    for (size_t row = 0; row < kFormRows; ++row) {
        layOutRow(form[row], row);
    }
    layOutRow(codeField(*this), 0);
    layOutWidget(*this, statusText, style::kStatus, 0.0f, 0.1f, 0.55f, 0.35f);
    statusText.setText("");
    // Confirm takes Create's place in the code step.
    layOutWidget(*this, createButton, style::kButton, 0.6f, 0.02f, 0.78f, 0.1f);
    layOutWidget(*this, confirmButton, style::kButton, 0.6f, 0.02f, 0.78f, 0.1f);
    layOutWidget(*this, cancelButton, style::kButton, 0.8f, 0.02f, 0.98f, 0.1f);
    createButton.setText("Create");
    confirmButton.setText("Confirm");
    cancelButton.setText("Cancel");
}

void CreateAcctScreen::onButtonClicked(LabelGfx* /*widget*/) {}

bool CreateAcctScreen::onEnterPressed() {
    return false;
}

void CreateAcctScreen::showFormStep() {
    for (const Field& field : formFields(*this)) {
        field.label->show();
        field.box->show();
    }
    createButton.show();
    codeLabel.hide();
    codeBox.hide();
    confirmButton.hide();
    setFocus(&accountNameBox);
}

void CreateAcctScreen::showCodeStep() {
    for (const Field& field : formFields(*this)) {
        field.label->hide();
        field.box->hide();
    }
    createButton.hide();
    codeLabel.show();
    codeBox.show();
    confirmButton.show();
    setFocus(&codeBox);
}
