/*
 * Lets a player make a character: a name box, look rows with arrow buttons, stat rows with plus
 * and minus, vital readouts, three presets, and Create and Cancel, beside a lit preview model that
 * takes every change. mouseUp matches clicks on the arrow, stat and preset buttons by picked
 * object id and applies them to the preview; the numbers shown are then read back from it. Create
 * packs the preview into a request and starts one worker thread. The worker sends the request on
 * the login socket, waits over several attempts, and posts status texts or a screen switch to the
 * window's mailbox as jobs of a run. Leaving, a later request or destruction ends that run.
 * readCreationReply sorts each received record into the kind the worker acts on.
 */
#include "frontend/create_character_screen.h"

#include <iostream>
#include <string>
#include <utility>

#include "core/config_mgr.h"
#include "frontend/login_exchange.h"
#include "frontend/login_screen.h"
#include "frontend/select_char_screen.h"
#include "frontend/selection_subscreens.h"
#include "gfx/gl_window.h"
#include "gfx/light_mgr.h"
#include "gfx/shader_mgr.h"
#include "models/char_anim_type.h"
#include "net/aes_key.h"
#include "net/msg/ack_msgs.h"
#include "net/msg/login_msgs.h"
#include "net/msg/world_entry_msgs.h"
#include "net/msg_type.h"
#include "net/udp_socket.h"

namespace {

constexpr int kBackgroundImage = 288;
constexpr int kGenericLabelImage = 319;
constexpr int kButtonImage = 354;

// Shown while the worker waits; a silent attempt appends its number, so attempt 2 shows
// "Requesting character creation...2".
constexpr const char* kRequesting = "Requesting character creation...";

// The preview stands right of the controls, a little below the middle,
// turned a twelfth of a turn away from the viewer; its light is above it
// and nearer.
constexpr double kPreviewFx = 0.65;
constexpr double kPreviewFy = 0.45;
constexpr double kPreviewDistance = 6.0;
// Twice the distance: 12.0, passed to placePreviewModel beside it.
constexpr double kPreviewLift = 2.0 * kPreviewDistance;
constexpr double kPreviewFacing = -3.14159265358979323846 / 6.0;
constexpr double kLightFx = 0.65;
constexpr double kLightFy = 0.65;
constexpr double kLightDistance = 4.0;

constexpr WidgetStyle::Rgba kBlack{0, 0, 0, 1};
constexpr WidgetStyle::Rgba kClear{0, 0, 0, 0};
const WidgetStyle kLabel{kClear, kBlack};
const WidgetStyle kLeftLabel{kClear, kBlack, 2};
const WidgetStyle kRightLabel{kClear, kBlack, 0};
const WidgetStyle kNameBox{{0, 1, 0, 0.01}, WidgetStyle::Rgba{0.2, 0.2, 0.2, 1}, 2, 1, 0.01f};
// The small arrow and stat buttons: tan squares.
constexpr WidgetStyle::Rgba kTan{0.6784, 0.5098, 0.22353, 1};
const WidgetStyle kArrowButton{kTan, kBlack};
const WidgetStyle kStatButton{kTan, WidgetStyle::Rgba{1, 1, 1, 1}};
const WidgetStyle kStatus{kClear, frontend_style::kRedText, 2};

// Arrow and stat buttons are 0.035 square; a row's second button sits 0.04 right of its first, and
// rows step down by 0.04 too.
constexpr float kSmallButtonSize = 0.035f;
constexpr float kSmallButtonStep = 0.04f;
// Presets start 0.1 apart, so this width leaves a 0.01 gap; Create and Cancel use the same width.
constexpr float kPresetWidth = 0.09f;

constexpr const char* kLookCaptions[] = {"Gender", "Skin Color", "Hair Style", "Hair Color",
                                         "Underwear Color"};
constexpr const char* kStatCaptions[] = {"Strength",     "Vitality", "Dexterity",
                                         "Intelligence", "Magic",    "Charisma"};
constexpr const char* kVitalCaptions[] = {"Hit Point", "Mana Point", "Stamina Point"};
// Bottoms of the vital rows, each laid out 0.03 high, in kVitalCaptions order.
constexpr float kVitalY[] = {0.54f, 0.49f, 0.45f};

using PlayerStep = void (Player::*)();

// The arrows of the four look rows after the gender: "<-", "->".
constexpr PlayerStep kLookSteps[][2] = {
    {&Player::prevSkinColour, &Player::nextSkinColour},
    {&Player::prevHairStyle, &Player::nextHairStyle},
    {&Player::prevHairColour, &Player::nextHairColour},
    {&Player::prevUnderwearColour, &Player::nextUnderwearColour},
};

// "+" and "-" of each stat row, in the rows' order.
constexpr PlayerStep kStatSteps[][2] = {
    {&Player::incStrength, &Player::decStrength},
    {&Player::incVitality, &Player::decVitality},
    {&Player::incDexterity, &Player::decDexterity},
    {&Player::incIntelligence, &Player::decIntelligence},
    {&Player::incMagic, &Player::decMagic},
    {&Player::incCharisma, &Player::decCharisma},
};

// A preset's stats; each spends the whole 70 points of a level-1 budget.
struct Preset {
    // The field order differs from the screen's stat rows, where vitality comes second; setStats
    // names each field, so the order matters only to the initialisers below.
    uint16_t strength, dexterity, vitality, intelligence, magic, charisma;
};
// In field order: strength 14, dexterity 14, vitality 12, intelligence 10, magic 10, charisma 10.
constexpr Preset kWarrior{14, 14, 12, 10, 10, 10};
constexpr Preset kMagician{10, 10, 12, 14, 14, 10};
constexpr Preset kMaster{14, 12, 10, 10, 10, 14};
// All six at 10, the low end of the 10~14 range the hint shows; it clears the stats before a
// preset and on each entry.
constexpr Preset kAllTen{10, 10, 10, 10, 10, 10};

// Through the setters, so the budget rules apply; lowering all six to 10
// first frees the whole budget for the preset's values.
void setStats(Player& p, const Preset& stats) {
    p.setStrength(stats.strength);
    p.setDexterity(stats.dexterity);
    p.setVitality(stats.vitality);
    p.setIntelligence(stats.intelligence);
    p.setMagic(stats.magic);
    p.setCharisma(stats.charisma);
}

// Two passes: the first takes back what the last preset or the clicks spent, the second spends it
// on the preset.
void applyPreset(Player& p, const Preset& preset) {
    setStats(p, kAllTen);
    setStats(p, preset);
}

// Keeps bits 0 to 7 only: 14 stays 14, and 0x010E would become 0x0E.
uint8_t lowByte(uint16_t value) {
    return static_cast<uint8_t>(value & 0xFFu);
}

}  // namespace

// An ack or a parsed refusal settles the request and a logout turns it back; anything that does
// not parse is Corrupt. raw, the second output of the receive, is read only after a decryption
// failure.
CreationReply readCreationReply(BinaryData& record, BinaryData& raw, const NetAddress& sender,
                                const NetAddress& server) {
    CreationReply reply;
    bool ok = false;
    switch (record.getType()) {
        // Returned as default-constructed, with no kind or text set here.
        case TYPE_TIMEOUT:
            return reply;
        case TYPE_ACK:
            (void)AckMsg(record, &ok);
            reply.kind = ok ? CreationReplyKind::Ack : CreationReplyKind::Corrupt;
            return reply;
        case TYPE_NAK: {
            const NakMsg nak(record, &ok);
            reply.kind = ok ? CreationReplyKind::Refusal : CreationReplyKind::Corrupt;
            // A refusal that does not parse carries no text.
            reply.text = ok ? nak.text : "";
            return reply;
        }
        case TYPE_AES_LOGOUT:
            reply.kind = CreationReplyKind::Logout;
            return reply;
        case TYPE_DECRYPT_FAILURE:
            // A plain refusal counts only when it comes from the address the request was sent to.
            // From any other sender, or when it does not parse, it falls through to Corrupt.
            if (sender == server && raw.getType() == TYPE_NAK) {
                const NakMsg nak(raw, &ok);
                if (ok) {
                    reply.kind = CreationReplyKind::Refusal;
                    reply.text = nak.text;
                    return reply;
                }
            }
            break;
        default:
            break;
    }
    reply.kind = CreationReplyKind::Corrupt;
    return reply;
}

// Labels take the generic label image and buttons the button image, as in the screen's own
// members.
CreateCharacterScreen::LookRow::LookRow(Camera* camera_, GlWindow* window_)
    : label(camera_, window_, kGenericLabelImage),
      prevButton(camera_, window_, kButtonImage),
      nextButton(camera_, window_, kButtonImage) {}

CreateCharacterScreen::StatRow::StatRow(Camera* camera_, GlWindow* window_)
    : nameLabel(camera_, window_, kGenericLabelImage),
      valueLabel(camera_, window_, kGenericLabelImage),
      incButton(camera_, window_, kButtonImage),
      decButton(camera_, window_, kButtonImage) {}

CreateCharacterScreen::VitalRow::VitalRow(Camera* camera_, GlWindow* window_)
    : caption(camera_, window_, kGenericLabelImage),
      valueLabel(camera_, window_, kGenericLabelImage) {}

// selectScreen is where Cancel and an accepted creation lead, and returnScreen is where a logout
// reply leads. No request or thread starts here.
CreateCharacterScreen::CreateCharacterScreen(Camera* camera_, GlWindow* window_,
                                             SelectCharScreen* selectScreen_, Screen* returnScreen_)
    : Screen(camera_, window_),
      namePrompt(camera_, window_, kGenericLabelImage),
      nameCaption(camera_, window_, kGenericLabelImage),
      nameBox(camera_, window_, kButtonImage),
      genderPrompt(camera_, window_, kGenericLabelImage),
      lookRows{{LookRow(camera_, window_), LookRow(camera_, window_), LookRow(camera_, window_),
                LookRow(camera_, window_), LookRow(camera_, window_)}},
      statPointsLabel(camera_, window_, kGenericLabelImage),
      statRows{{StatRow(camera_, window_), StatRow(camera_, window_), StatRow(camera_, window_),
                StatRow(camera_, window_), StatRow(camera_, window_), StatRow(camera_, window_)}},
      statHint(camera_, window_, kGenericLabelImage),
      vitalRows{
          {VitalRow(camera_, window_), VitalRow(camera_, window_), VitalRow(camera_, window_)}},
      statusText(camera_, window_, kGenericLabelImage),
      warriorButton(camera_, window_, kButtonImage),
      magicianButton(camera_, window_, kButtonImage),
      masterButton(camera_, window_, kButtonImage),
      createButton(camera_, window_, kButtonImage),
      cancelButton(camera_, window_, kButtonImage),
      selectScreen(selectScreen_),
      returnScreen(returnScreen_) {
    // The keep-alive period is counted from construction until the first ping.
    pingTimer.restart();
    backgroundImageId = kBackgroundImage;
    // Member order: the name box is the first focusable widget, so it has
    // the focus on entry.
    for (LabelGfx* widget :
         {&namePrompt, &nameCaption, static_cast<LabelGfx*>(&nameBox), &genderPrompt}) {
        addWidget(widget);
    }
    for (LookRow& row : lookRows) {
        addWidget(&row.label);
        addWidget(&row.prevButton);
        addWidget(&row.nextButton);
    }
    addWidget(&statPointsLabel);
    for (StatRow& row : statRows) {
        addWidget(&row.nameLabel);
        addWidget(&row.valueLabel);
        addWidget(&row.incButton);
        addWidget(&row.decButton);
    }
    addWidget(&statHint);
    for (VitalRow& row : vitalRows) {
        addWidget(&row.caption);
        addWidget(&row.valueLabel);
    }
    addWidget(&statusText);
    for (ButtonGfx* button :
         {&warriorButton, &magicianButton, &masterButton, &createButton, &cancelButton}) {
        addWidget(button);
    }
    // The screen's own mouseUp applies these by object id; the generic click
    // handling must neither focus them nor play the click.
    for (LookRow& row : lookRows) {
        row.prevButton.enabled = false;
        row.nextButton.enabled = false;
    }
    for (StatRow& row : statRows) {
        row.incButton.enabled = false;
        row.decButton.enabled = false;
    }
    for (ButtonGfx* button : {&warriorButton, &magicianButton, &masterButton}) {
        button->enabled = false;
    }
    preview.setViewAnimation(CharAnimType::IDLE_PEACE, 1.0f);
}

// The run ends first, so nothing the worker still posts reaches a destroyed screen. threadStop is
// read only between attempts, so the join can last up to one receive wait.
CreateCharacterScreen::~CreateCharacterScreen() {
    window->mailbox.endRun(this);
    if (workerThread) {
        std::cerr << "CCScreen: waiting for thread" << std::endl;
        threadStop = true;
        workerThread->join();
        workerThread.reset();
    }
}

// Lays out and labels every widget in screen fractions and empties the name box. The stat labels
// start at 10 with 10 points left, and refreshStats then overwrites them from the preview. The
// preview's preparation at the end clears needsPrepare, so draw skips it.
void CreateCharacterScreen::build() {
    Screen::build();

    layOutWidget(*this, namePrompt, kLeftLabel, 0.16f, 0.77f, 0.5f, 0.82f);
    namePrompt.setText("Enter a character name");
    layOutWidget(*this, nameCaption, kLabel, 0.081f, 0.707f, 0.25f, 0.756f);
    nameCaption.setText("Character Name");
    layOutWidget(*this, nameBox, kNameBox, 0.252f, 0.707f, 0.43f, 0.756f);
    nameBox.maxLength = kNameMaxLength;
    nameBox.setText("");
    layOutWidget(*this, genderPrompt, kLabel, 0.16f, 0.64f, 0.4f, 0.69f);
    genderPrompt.setText("Select character's gender");

    for (size_t r = 0; r < lookRows.size(); ++r) {
        LookRow& row = lookRows[r];
        const float step = static_cast<float>(r);
        // Row 2 (Hair Style): label 0.526 to 0.568, arrows 0.53 to 0.565. Labels step 0.0421 and
        // buttons 0.04, so the two drift 0.0021 apart per row.
        layOutWidget(*this, row.label, kLeftLabel, 0.17f, 0.61f - 0.0421f * step, 0.37f,
                     0.652f - 0.0421f * step);
        row.label.setText(kLookCaptions[r]);
        const float y0 = 0.61f - kSmallButtonStep * step;
        layOutWidget(*this, row.prevButton, kArrowButton, 0.32f, y0, 0.32f + kSmallButtonSize,
                     y0 + kSmallButtonSize);
        row.prevButton.setText("<-");
        layOutWidget(*this, row.nextButton, kArrowButton, 0.36f, y0, 0.36f + kSmallButtonSize,
                     y0 + kSmallButtonSize);
        row.nextButton.setText("->");
    }

    layOutWidget(*this, statPointsLabel, kLabel, 0.14f, 0.38f, 0.4f, 0.43f);
    statPointsLabel.setText("Special stat points left: 10");
    for (size_t s = 0; s < statRows.size(); ++s) {
        StatRow& row = statRows[s];
        const float step = static_cast<float>(s);
        layOutWidget(*this, row.nameLabel, kLeftLabel, 0.17f, 0.345f - 0.0421f * step, 0.37f,
                     0.387f - 0.0421f * step);
        row.nameLabel.setText(kStatCaptions[s]);
        layOutWidget(*this, row.valueLabel, kLabel, 0.27f, 0.34f - 0.0411f * step, 0.32f,
                     0.381f - 0.0411f * step);
        row.valueLabel.setText("10");
        // Last stat row (s = 5): buttons 0.14 to 0.175, above the hint at 0.1 to 0.13.
        const float y0 = 0.34f - kSmallButtonStep * step;
        layOutWidget(*this, row.incButton, kStatButton, 0.32f, y0, 0.32f + kSmallButtonSize,
                     y0 + kSmallButtonSize);
        row.incButton.setText("+");
        layOutWidget(*this, row.decButton, kStatButton, 0.36f, y0, 0.36f + kSmallButtonSize,
                     y0 + kSmallButtonSize);
        row.decButton.setText("-");
    }
    layOutWidget(*this, statHint, kLabel, 0.1f, 0.1f, 0.4f, 0.13f);
    statHint.setText("You can have each value between 10~14");

    for (size_t v = 0; v < vitalRows.size(); ++v) {
        const float y = kVitalY[v];
        layOutWidget(*this, vitalRows[v].caption, kRightLabel, 0.76f, y, 0.84f, y + 0.03f);
        vitalRows[v].caption.setText(kVitalCaptions[v]);
        layOutWidget(*this, vitalRows[v].valueLabel, kLabel, 0.85f, y, 0.88f, y + 0.03f);
    }
    layOutWidget(*this, statusText, kStatus, 0.52f, 0.13f, 0.9f, 0.35f);
    statusText.setText("");

    const std::pair<ButtonGfx*, const char*> presets[] = {
        {&warriorButton, "Warrior"}, {&magicianButton, "Magician"}, {&masterButton, "Master"}};
    // Warrior, Magician and Master at x 0.1, 0.2 and 0.3.
    float x0 = 0.1f;
    for (const auto& [button, caption] : presets) {
        layOutWidget(*this, *button, frontend_style::kButton, x0, 0.06f, x0 + kPresetWidth, 0.09f);
        button->setText(caption);
        x0 += 0.1f;
    }
    layOutWidget(*this, createButton, frontend_style::kButton, 0.7f, 0.06f, 0.7f + kPresetWidth,
                 0.12f);
    createButton.setText("Create");
    layOutWidget(*this, cancelButton, frontend_style::kButton, 0.8f, 0.06f, 0.8f + kPresetWidth,
                 0.12f);
    cancelButton.setText("Cancel");

    // The texts set above are placeholders until this reads the preview.
    refreshStats();
    preview.prepareDraw();
    needsPrepare = false;
}

// Checks the picked object id against the small buttons in this order: gender arrows, the other
// look rows, stat plus and minus, then presets. Returns true when one matched and was applied to
// the preview; false leaves the release to the base handling.
bool CreateCharacterScreen::applyControl(int picked) {
    const auto hit = [picked](const ButtonGfx& button) { return button.getObjId() == picked; };
    const LookRow& gender = lookRows[kGenderRow];
    if (hit(gender.prevButton) || hit(gender.nextButton)) {
        // A change of gender also takes off the body armour, which is cut
        // for one gender.
        preview.setGender(preview.gender == 0 ? 1 : 0);
        return true;
    }
    // kLookSteps has no gender entry, so row r uses entry r - kSkinColourRow: the skin colour row
    // takes entry 0 and the underwear row the last.
    for (size_t r = kSkinColourRow; r < lookRows.size(); ++r) {
        const PlayerStep* steps = kLookSteps[r - kSkinColourRow];
        if (hit(lookRows[r].prevButton)) {
            (preview.*steps[0])();
            return true;
        }
        if (hit(lookRows[r].nextButton)) {
            (preview.*steps[1])();
            return true;
        }
    }
    for (size_t s = 0; s < statRows.size(); ++s) {
        const PlayerStep* steps = kStatSteps[s];
        if (hit(statRows[s].incButton)) {
            (preview.*steps[0])();
            return true;
        }
        if (hit(statRows[s].decButton)) {
            (preview.*steps[1])();
            return true;
        }
    }
    // Each preset button paired with its stats; the first match wins.
    const std::pair<const ButtonGfx*, const Preset*> presets[] = {
        {&warriorButton, &kWarrior}, {&magicianButton, &kMagician}, {&masterButton, &kMaster}};
    for (const auto& [button, preset] : presets) {
        if (hit(*button)) {
            applyPreset(preview, *preset);
            return true;
        }
    }
    // No small button under the mouse: nothing changed.
    return false;
}

// Applies the control under the mouse and refreshes the numbers even when nothing matched, then
// passes the release to the base. The event counts as used if either used it.
bool CreateCharacterScreen::mouseUp(MouseState& mouse) {
    const bool applied = applyControl(static_cast<int>(window->pickedObjId));
    refreshStats();
    const bool used = Screen::mouseUp(mouse);
    return applied || used;
}

// Everything is read from the preview, so it is right after any change: the six values in
// kStatCaptions order (vitality second, unlike the Preset fields), the three maxima, and the free
// points.
void CreateCharacterScreen::refreshStats() {
    const uint16_t shown[] = {preview.strength,     preview.vitality, preview.dexterity,
                              preview.intelligence, preview.magic,    preview.charisma};
    for (size_t s = 0; s < statRows.size(); ++s) {
        statRows[s].valueLabel.setText(std::to_string(shown[s]));
    }
    const uint32_t vitals[] = {preview.getMaxHp(), preview.getMaxMp(), preview.getMaxSp()};
    for (size_t v = 0; v < vitalRows.size(); ++v) {
        vitalRows[v].valueLabel.setText(std::to_string(vitals[v]));
    }
    statPointsLabel.setText("Special stat points left: " +
                            std::to_string(preview.freeStatPoints()));
}

// The ping goes out from draw when due, even while a worker waits for its reply. Depth testing is
// pushed on only around the light upload and the preview, then popped.
void CreateCharacterScreen::draw() {
    sendPingWhenDue();
    Screen::draw();
    shaderMgr->pushDepthTest(true);
    LightMgr::instance()->upload();
    // A preparation still owed is done before the preview is drawn.
    if (needsPrepare) {
        preview.prepareDraw();
        needsPrepare = false;
    }
    preview.draw();
    shaderMgr->popDepthTest();
}

// loginPingDue decides from pingPeriod, pingTimer and the config; the send's result is ignored and
// the timer restarts either way.
void CreateCharacterScreen::sendPingWhenDue() {
    if (loginPingDue(pingPeriod, pingTimer, *config)) {
        (void)sendToLoginServer(AesPingMsg(0, 0));
        pingTimer.restart();
    }
}

// Clears a stop left by the last leave so the next worker runs; a worker still held at this point
// is only reported.
void CreateCharacterScreen::onEnter() {
    threadStop = false;
    if (workerThread) {
        std::cerr << "cc: zombie thread" << std::endl;
    }
    statusText.setText("");
    Screen::onEnter();
    // The preview is placed anew from the camera and this screen's rect on every entry.
    placePreviewModel(*camera, rect, kPreviewFx, kPreviewFy, kPreviewDistance, kPreviewLift,
                      preview);
    preview.setFacing(kPreviewFacing);
    // The looks of the last visit stay; the stats start over.
    setStats(preview, kAllTen);
    // Added only when none is held; onLeave removes it and clears the pointer.
    if (light == nullptr) {
        light = LightMgr::instance()->addLight(
            previewPoint(*camera, rect, kLightFx, kLightFy, kLightDistance));
    }
    refreshStats();
}

// Any worker is stopped and joined before the base leave, which can take up to one receive wait;
// then the preview's light is removed.
void CreateCharacterScreen::onLeave() {
    stopRequest();
    Screen::onLeave();
    if (light != nullptr) {
        LightMgr::instance()->removeLight(light);
    }
    light = nullptr;
}

// threadStop is raised only for an active request; a thread that is held but done is simply
// joined. The worker reads the flag only at the start of an attempt.
void CreateCharacterScreen::stopRequest() {
    // Whatever the request still has queued would act on a screen that has
    // moved on.
    window->mailbox.endRun(this);
    if (!workerThread) {
        return;
    }
    if (requestActive) {
        threadStop = true;
    }
    workerThread->join();
    workerThread.reset();
}

// With no thread held, or no active request, nothing happens. Otherwise the worker is stopped and
// joined, the stop flag is cleared so the next worker runs, and the request's status text goes.
void CreateCharacterScreen::abandonRequest() {
    if (workerThread && requestActive) {
        stopRequest();
        threadStop = false;
        statusText.setText("");
    }
}

// Joins any thread still held, then builds the request from the preview on the main thread. The
// worker gets its own copy, a fresh mailbox run and the current waits, so later changes to the
// preview or to times do not reach it.
void CreateCharacterScreen::startRequest() {
    createButton.pressed();
    if (workerThread) {
        workerThread->join();
        workerThread.reset();
    }
    requestActive = true;
    // Stats are sent as their low bytes.
    const AesCreateCharacterMsg request(
        nameBox.getEnteredText(), preview.gender, preview.skinColour, preview.hairStyle,
        preview.hairColour, preview.underwearColour, lowByte(preview.strength),
        lowByte(preview.vitality), lowByte(preview.dexterity), lowByte(preview.magic),
        lowByte(preview.intelligence), lowByte(preview.charisma));
    // A new run per request: until the next endRun, only this request's posts are delivered.
    const MainThreadMailbox::Run run = window->mailbox.beginRun(this);
    workerThread = std::make_unique<std::thread>(
        [this, request, run, waits = times] { createThread(request, run, waits); });
}

// Each click first abandons an active request under screenMutex; Create then starts a new one and
// Cancel asks for the select screen. The numbers are refreshed after the lock, whichever button it
// was.
void CreateCharacterScreen::onButtonClicked(LabelGfx* widget) {
    {
        const std::lock_guard<std::mutex> lock(screenMutex);
        abandonRequest();
        if (widget == &createButton) {
            startRequest();
        } else if (widget == &cancelButton) {
            window->pendingScreen = selectScreen;
        }
    }
    refreshStats();
}

// Enter always means Create, whatever has the focus.
bool CreateCharacterScreen::onEnterPressed() {
    {
        const std::lock_guard<std::mutex> lock(screenMutex);
        abandonRequest();
        startRequest();
    }
    refreshStats();
    return true;
}

// Status changes reach the widget only on the main thread, as jobs of run.
void CreateCharacterScreen::postStatus(MainThreadMailbox::Run run, const std::string& text) {
    (void)window->mailbox.post(this, run, [this, text] { statusText.setText(text); });
}

// The worker never switches screens itself; the main thread sets pendingScreen when the job runs.
void CreateCharacterScreen::postSwitch(MainThreadMailbox::Run run, ScreenBase* screen) {
    (void)window->mailbox.post(this, run, [this, screen] { window->pendingScreen = screen; });
}

// One send, then up to kCreationAttempts receives of waits.receiveWait each. An ack, a refusal, a
// corrupt record or the last silent attempt ends it.
void CreateCharacterScreen::createThread(const AesCreateCharacterMsg& request,
                                         MainThreadMailbox::Run run, CreationTimes waits) {
    // The key of this request's whole life: a later login replaces the
    // shared one, never this copy.
    const AesKey key = loginSessionKey();
    const BinaryData message = request.pack();
    uint64_t sent = 0;
    NetAddress server;
    {
        // The send and the peer read share socketMutex. The peer kept here is the one a plain
        // refusal must come from to count.
        const std::lock_guard lock(socketMutex);
        sent = loginSocket.sendAes(message, key);
        server = loginSocket.getPeer();
    }
    // Zero bytes sent counts as failure; no receive is tried.
    if (sent == 0) {
        postStatus(run, "Failed to send create request");
        return;
    }
    postStatus(run, kRequesting);
    // Attempts count from 1; the last silent one ends the request, and each earlier one shows its
    // number.
    for (uint64_t attempt = 1; attempt <= kCreationAttempts; ++attempt) {
        // A stop raised by stopRequest is seen here only, between receives.
        if (threadStop) {
            return;
        }
        BinaryData raw;
        BinaryData record = loginSocket.rxAesWithTimeout(key, waits.receiveWait, &raw);
        // Only this thread receives on the socket while the screen is shown.
        const NetAddress sender = loginSocket.getLastSender();
        const CreationReply reply = readCreationReply(record, raw, sender, server);
        switch (reply.kind) {
            // Accepted: back to the select screen.
            case CreationReplyKind::Ack:
                postSwitch(run, selectScreen);
                return;
            case CreationReplyKind::Refusal:
                postStatus(run, reply.text);
                return;
            case CreationReplyKind::Silence:
                if (attempt == kCreationAttempts) {
                    postStatus(run, "No response from server");
                    return;
                }
                postStatus(run, kRequesting + std::to_string(attempt));
                break;
            case CreationReplyKind::Logout:
                // The screen's leave stops this worker.
                postSwitch(run, returnScreen);
                break;
            case CreationReplyKind::Corrupt:
                postStatus(run, "CC corrupt reception");
                return;
        }
    }
}
