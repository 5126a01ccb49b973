/*
 * Builds and resets the game's heads-up interface. The constructor creates the bars, text labels,
 * HUD buttons, spell shortcut buttons, message areas and dialogs, registers them with the base
 * screen and loads the mute list; build() then fetches the battle-button textures, places every
 * widget and loads the hot-keys. onEnter runs resetInterface to bring each dialog and message list
 * back to a fresh-world state, and onLeave saves the interface and bag settings and closes any
 * trade locally. install registers a factory through which the game screen creates this interface
 * behind GameUiPort.
 */
#include "gameui/game_ui_screen.h"

#include <cmath>
#include <iostream>

#include "core/config_mgr.h"
#include "gfx/image_pack.h"
#include "session/game_screen.h"
#include "world/player.h"

namespace {

// Image indices handed to the widget constructors; one fill image serves every bar and one label
// image serves every text widget.
constexpr int kBarImage = 340;
constexpr int kFillImage = 349;
constexpr int kCapsImage = 348;
constexpr int kLabelImage = 319;
constexpr int kNoImage = 132;

// The bottom bar's top edge: a fraction of the window height, the key's
// default when the value is outside 0..1.
float readBottomBarTop() {
    ConfigMgr& config = *ConfigMgr::getInstance();
    const float value = config.getFloat(ConfigKey::GAME_UI_BOTTOM_BAR_TOP_PCT);
    if (std::isfinite(value) && value >= 0.0f && value <= 1.0f) {
        return value;
    }
    return std::stof(config.getDefault(ConfigKey::GAME_UI_BOTTOM_BAR_TOP_PCT));
}

}  // namespace

// Widgets receive only their image here; position, colour and alignment wait for build. The game
// screen and player are kept as raw pointers, so both must outlive this object.
GameUiScreen::GameUiScreen(GameScreen* gameScreen, Camera* camera_, GlWindow* window_,
                           Player* ownPlayer)
    : Screen(camera_, window_),
      game(gameScreen),
      player(ownPlayer),
      bottomBar(camera_, window_, kBarImage),
      hpBack(camera_, window_, kFillImage),
      hpBar(camera_, window_, kFillImage),
      hpEnds(camera_, window_, kCapsImage),
      mpBack(camera_, window_, kFillImage),
      mpBar(camera_, window_, kFillImage),
      mpEnds(camera_, window_, kCapsImage),
      spBack(camera_, window_, kFillImage),
      spBar(camera_, window_, kFillImage),
      hungerBack(camera_, window_, kFillImage),
      hungerBar(camera_, window_, kFillImage),
      expBar(camera_, window_, kFillImage),
      locationText(camera_, window_, kLabelImage),
      fpsText(camera_, window_, kLabelImage),
      pingText(camera_, window_, kLabelImage),
      clockText(camera_, window_, kLabelImage),
      fishingBar(camera_, window_, kLabelImage),
      battleButton(camera_, window_, 343),
      characterButton(camera_, window_, 346),
      bagButton(camera_, window_, 339),
      spellBookButton(camera_, window_, 351),
      skillsButton(camera_, window_, 352),
      chatButton(camera_, window_, 347),
      systemButton(camera_, window_, 353),
      levelUpButton(camera_, window_, 350),
      systemMessageArea(camera_, window_, kLabelImage),
      loudMessageArea(camera_, window_, kLabelImage),
      chatEntryLabel(camera_, window_, kLabelImage),
      tooltip(camera_, window_, kLabelImage),
      systemDialog(gameScreen, this, camera_, window_),
      chatDialog(gameScreen, this, camera_, window_),
      skillsDialog(gameScreen, camera_, window_),
      spellsDialog(gameScreen, this, camera_, window_),
      characterDialog(gameScreen, this, &bagDialog, camera_, window_),
      levelUpDialog(gameScreen, camera_, window_),
      bagDialog(gameScreen, this, camera_, window_),
      dropDialog(gameScreen, camera_, window_),
      deathDialog(gameScreen, camera_, window_),
      giveOrTradeDialog(gameScreen, camera_, window_),
      tradeDialog(gameScreen, this, camera_, window_),
      shopDialog(gameScreen, this, camera_, window_),
      manuDialog(gameScreen, camera_, window_),
      alchemyDialog(gameScreen, camera_, window_),
      mapDialog(gameScreen, this, camera_, window_),
      helpDialog(camera_, window_),
      partyDialog(gameScreen, camera_, window_),
      hotkeyDialog(this, camera_, window_),
      questDialog(gameScreen, this, camera_, window_),
      upgradeDialog(gameScreen, camera_, window_) {
    // Each shortcut button is allocated separately and owned by spellShortcutButtons; its index is
    // also the altSpells index a click on it casts.
    for (auto& button : spellShortcutButtons) {
        button = std::make_unique<ButtonGfx>(camera_, window_, kNoImage);
    }
    // The game screen keeps the window-wide work (cursor, lights, Steam).
    ownsWindowWork = false;
    focusNavigation = false;

    // Dialogs are registered first, then bars and labels, shortcut buttons, HUD buttons and the
    // three text areas.
    for (DialogGfx* dialog : allDialogs()) {
        addWidget(dialog);
    }
    for (LabelGfx* label : {&bottomBar, &hpBack, &hpBar, &hpEnds, &mpBack, &mpBar, &mpEnds,
                            &spBack, &spBar, &hungerBack, &hungerBar, &expBar, &locationText,
                            &fpsText, &pingText, &clockText, &fishingBar}) {
        addWidget(label);
    }
    for (auto& button : spellShortcutButtons) {
        addWidget(button.get());
    }
    for (ButtonGfx* button : {&battleButton, &characterButton, &bagButton, &spellBookButton,
                              &skillsButton, &chatButton, &systemButton, &levelUpButton}) {
        addWidget(button);
    }
    // The tooltip is the only widget the constructor builds without registering it.
    addWidget(&systemMessageArea);
    addWidget(&loudMessageArea);
    addWidget(&chatEntryLabel);

    // Fills muteList, which isMuted searches for every received chat line.
    loadMuteList();
}

// The unique_ptr shortcut buttons are freed by the defaulted destructor.
GameUiScreen::~GameUiScreen() = default;

// Each call of the factory gives a new interface tied to that game screen and player.
void GameUiScreen::install() {
    setGameUiFactory([](GameScreen& gameScreen, Camera* camera, GlWindow* window,
                        Player& ownPlayer) -> std::unique_ptr<GameUiPort> {
        return std::make_unique<GameUiScreen>(&gameScreen, camera, window, &ownPlayer);
    });
}

// Every dialog member in one list, used by the constructor to register them in a single loop.
std::array<DialogGfx*, 20> GameUiScreen::allDialogs() {
    return {&systemDialog, &chatDialog,   &skillsDialog,      &spellsDialog, &characterDialog,
            &levelUpDialog, &bagDialog,   &dropDialog,        &deathDialog,  &giveOrTradeDialog,
            &tradeDialog,  &shopDialog,   &manuDialog,        &alchemyDialog, &mapDialog,
            &helpDialog,   &partyDialog,  &hotkeyDialog,      &questDialog,  &upgradeDialog};
}

// Screen::build runs first, then textures, rectangles and colours, and the hot-keys last.
void GameUiScreen::build() {
    Screen::build();
    const int battleImages[5] = {343, 341, 342, 344, 345};
    // Five images for battleTextures, taken in the order of battleImages.
    for (size_t i = 0; i < battleTextures.size(); ++i) {
        battleTextures[i] = static_cast<uint32_t>(getImageTexture(battleImages[i]));
    }
    // Read once per process.
    static const float barTop = readBottomBarTop();
    // The static reads the setting once per process, so later edits only move the bar after a
    // restart.
    bottomBarTop = barTop;

    // Rectangles are window fractions given as x0, y0, x1, y1; the bar spans the full width up to
    // bottomBarTop.
    setWidgetRect(&bottomBar, 0.0f, 0.0f, 1.0f, bottomBarTop);
    for (LabelGfx* part : {&hpBack, &hpBar, &hpEnds}) {
        setWidgetRect(part, 0.005f, 0.05f, 0.2f, 0.09f);
    }
    for (LabelGfx* part : {&mpBack, &mpBar, &mpEnds}) {
        setWidgetRect(part, 0.005f, 0.01f, 0.2f, 0.05f);
    }
    hpBar.setColor(1, 0.5, 0.5, 1);
    mpBar.setColor(0.5, 0.5, 1, 1);
    // The bar text stays faint at 0.3 alpha so the tinted fill shows through.
    for (LabelGfx* fill : {&hpBar, &mpBar}) {
        fill->text->setColor(1, 1, 1, 0.3);
        fill->setHAlign(0);
    }
    setWidgetRect(&spBack, 0.205f, 0.055f, 0.505f, 0.082f);
    setWidgetRect(&spBar, 0.21f, 0.06f, 0.5f, 0.081f);
    spBar.setColor(0.5, 1, 0.5, 1);
    spBar.setHAlign(0);
    setWidgetRect(&hungerBack, 0.285f, 0.082f, 0.425f, 0.1f);
    setWidgetRect(&hungerBar, 0.29f, 0.084f, 0.42f, 0.096f);
    hungerBar.setColor(1, 0.5, 0, 1);
    hungerBar.setHAlign(0);
    setWidgetRect(&expBar, 0.21f, 0.01f, 0.5f, 0.058f);
    expBar.setColor(0.5, 0.5, 0.2, 1);
    setWidgetRect(&locationText, 0.21f, 0.01f, 0.5f, 0.058f);
    locationText.setColor(1, 1, 1, 0.1);
    locationText.text->setColor(0.6, 0.6, 0, 0.8);
    locationText.setHAlign(1);
    locationText.setVAlign(1);

    // The three corner labels stack 0.03 apart, each 0.03 tall, with fully transparent
    // backgrounds.
    const float cornerY[3] = {0.75f, 0.72f, 0.69f};
    LabelGfx* corner[3] = {&fpsText, &pingText, &clockText};
    for (int i = 0; i < 3; ++i) {
        setWidgetRect(corner[i], 0.01f, cornerY[i], 0.1f, cornerY[i] + 0.03f);
        corner[i]->setColor(0, 0, 0, 0);
        corner[i]->setHAlign(2);
        corner[i]->setVAlign(1);
    }
    fpsText.text->setColor(0.87, 0.78, 0.62, 1);
    clockText.text->setColor(0.87, 0.78, 0.62, 1);

    setWidgetRect(&fishingBar, 0.22f, 0.12f, 0.78f, 0.15f);
    fishingBar.setColor(0.2, 0.2, 0.7, 0.7);
    fishingBar.text->setColor(0, 0, 0.2, 1);
    fishingBar.setHAlign(1);
    fishingBar.setText("Fishing...");
    fishingBar.hide();

    // Indices below 5 form the upper row and the rest the lower row, each column taken from i % 5;
    // index 7 spans x 0.566 to 0.593 and y 0.01 to 0.049.
    const float shortcutX[5] = {0.51f, 0.538f, 0.566f, 0.594f, 0.622f};
    for (size_t i = 0; i < spellShortcutButtons.size(); ++i) {
        const float sx = shortcutX[i % 5];
        const float sy0 = i < 5 ? 0.05f : 0.01f;
        const float sy1 = i < 5 ? 0.089f : 0.049f;
        setWidgetRect(spellShortcutButtons[i].get(), sx, sy0, sx + 0.027f, sy1);
    }
    setWidgetRect(&battleButton, 0.66f, 0.01f, 0.71f, 0.09f);
    battleButton.text->setColor(0, 0, 0, 1);
    battleButton.setHAlign(0);
    battleButton.setVAlign(2);
    setWidgetRect(&characterButton, 0.715f, 0.01f, 0.755f, 0.09f);
    setWidgetRect(&bagButton, 0.76f, 0.01f, 0.8f, 0.09f);
    setWidgetRect(&spellBookButton, 0.805f, 0.01f, 0.845f, 0.09f);
    setWidgetRect(&skillsButton, 0.85f, 0.01f, 0.89f, 0.09f);
    setWidgetRect(&chatButton, 0.895f, 0.01f, 0.935f, 0.09f);
    setWidgetRect(&systemButton, 0.94f, 0.01f, 0.98f, 0.09f);
    setWidgetRect(&levelUpButton, 0.895f, 0.13f, 0.98f, 0.18f);

    struct Placement {
        DialogGfx* dialog;
        float x0, y0, x1, y1;
    };
    const Placement dialogPlaces[] = {
        {&systemDialog, 0.6f, 0.2f, 0.95f, 0.9f},
        {&chatDialog, 0.25f, 0.1f, 0.75f, 0.42f},
        {&skillsDialog, 0.51f, 0.21f, 0.95f, 0.855f},
        {&spellsDialog, 0.54f, 0.15f, 0.89f, 0.905f},
        {&characterDialog, 0.0484f, 0.15f, 0.4672f, 0.938f},
        {&levelUpDialog, 0.1484f, 0.2f, 0.5772f, 0.888f},
        {&bagDialog, 0.62f, 0.12f, 0.96f, 0.438f},
        {&dropDialog, 0.35f, 0.35f, 0.65f, 0.65f},
        {&deathDialog, 0.4f, 0.7f, 0.6f, 0.85f},
        {&giveOrTradeDialog, 0.35f, 0.4f, 0.65f, 0.6f},
        {&tradeDialog, 0.1f, 0.1f, 0.9f, 0.9f},
        {&shopDialog, 0.325f, 0.15f, 0.675f, 0.905f},
        {&manuDialog, 0.325f, 0.15f, 0.675f, 0.905f},
        {&alchemyDialog, 0.325f, 0.15f, 0.675f, 0.905f},
        {&questDialog, 0.325f, 0.15f, 0.675f, 0.905f},
        {&mapDialog, 0.2f, 0.15f, 0.8f, 0.85f},
        {&helpDialog, 0.0484f, 0.15f, 0.4672f, 0.938f},
        {&partyDialog, 0.533f, 0.15f, 0.9518f, 0.938f},
        {&hotkeyDialog, 0.03f, 0.15f, 0.93f, 0.938f},
        {&upgradeDialog, 0.125f, 0.45f, 0.675f, 0.905f},
    };
    // Dialogs sharing one rectangle, such as shop, manufacture, alchemy and quest, overlap when
    // shown together.
    for (const Placement& p : dialogPlaces) {
        setWidgetRect(p.dialog, p.x0, p.y0, p.x1, p.y1);
    }

    setWidgetRect(&systemMessageArea, 0.005f, 0.1f, 1.0f, 1.0f);
    systemMessageArea.text->setColor(0.816, 0.992, 0.831, 0.3);
    setWidgetRect(&loudMessageArea, 0.0156f, 0.75f, 1.0f, 1.0f);
    loudMessageArea.text->setColor(1, 1, 1, 1);
    loudMessageArea.setKeepLastLines(true);
    setWidgetRect(&chatEntryLabel, 0.005f, 0.1f, 1.0f, 0.14f);
    chatEntryLabel.text->setColor(1, 1, 1, 1);
    systemMessageArea.setColor(0, 0, 0, 0);
    loudMessageArea.setColor(0, 0, 0, 0);
    chatEntryLabel.setColor(0, 0, 0, 0.3);
    // The three text areas share alignment and text size; only their colours and rectangles
    // differ.
    for (TextBlockGfx* area : {&systemMessageArea, &loudMessageArea, &chatEntryLabel}) {
        area->setHAlign(2);
        area->setVAlign(2);
        area->setTextSize(0.03);
        // Never picked: the cursor reaches the world through them.
        area->setObjId(-1);
    }

    tooltip.setColor(0, 0, 0, 0);
    tooltip.text->setColor(0.5, 0.1, 0.1, 1);
    tooltip.setTextBgColor(0, 0, 0, 1);
    tooltip.setTextSize(0.03);
    tooltip.hide();

    // Codes are read after layout, so a key press arriving after build already matches the saved
    // bindings.
    loadHotkeys();
}

void GameUiScreen::onEnter() {
    Screen::onEnter();
    resetInterface();
    // No press is remembered, so the first release cannot count as a click on a shortcut.
    lastPressedObjId = -1;
}

// Clears the logout countdown, both timed message lists and their text, the chat line and its
// prefix, then hides every dialog except help, which opens on its first page.
void GameUiScreen::resetInterface() {
    loadUiConfig();
    logoutDeadline = 0.0;
    {
        systemMessages.clear();
        loudMessages.clear();
        systemMessageArea.setText("");
        loudMessageArea.setText("");
    }
    clearChatEntry();
    chatPrefix.clear();
    for (LabelGfx* shut : std::initializer_list<LabelGfx*>{
             &chatEntryLabel, &systemDialog, &chatDialog, &skillsDialog, &spellsDialog,
             &characterDialog, &levelUpDialog}) {
        // The level-up dialog is in this list, but the level-up button is set separately below.
        shut->hide();
    }
    bagDialog.hide();
    // A trade never outlives the world it was opened in; the server ends
    // its side when the player leaves.
    tradeDialog.closeLocally();
    dropDialog.hide();
    deathDialog.show(false);
    deathDialog.hide();
    for (LabelGfx* shut : std::initializer_list<LabelGfx*>{&giveOrTradeDialog, &mapDialog,
                                                           &partyDialog, &hotkeyDialog}) {
        shut->hide();
    }
    helpDialog.show();
    systemDialog.refreshSettings();
    chatDialog.clearHistory();
    skillsDialog.setScrollPosition(1.0);
    spellsDialog.resetCircle();
    characterDialog.dropDraggedItem();
    bagDialog.loadBagConfig();
    shopDialog.reset();
    manuDialog.hide();
    alchemyDialog.hide();
    helpDialog.showFirstPage();
    helpDialog.refresh();
    partyDialog.clearList();
    hotkeyDialog.hide();
    questDialog.hide();
    upgradeDialog.reset();
    for (LabelGfx* shut : {&fpsText, &pingText, &clockText, &fishingBar}) {
        shut->hide();
    }
    // The button shows only while the player has free stat points; mouse clicks and this reset are
    // what hide it.
    if (player->freeStatPoints() == 0) {
        levelUpButton.hide();
    } else {
        levelUpButton.show();
    }
    levelUpAwaitsRecord = true;
    // An item held for a target belongs to the world it was held in.
    bagDialog.releaseHeldItem();
    // Any stored text other than "1" turns the requirement off.
    needCtrlForFriendly = ConfigMgr::getInstance()->getValue(ConfigKey::NEED_CTRL_TO_ATK_FRIENDLY) == "1";
}

// Settings are saved before Screen::onLeave runs.
void GameUiScreen::onLeave() {
    saveUiConfig();
    bagDialog.saveBagConfig();
    tradeDialog.closeLocally();
    Screen::onLeave();
}

void GameUiScreen::onButtonClicked(LabelGfx* /*widget*/) {}

// Returning false leaves ENTER unclaimed here; keyDown handles ENTER for the chat line itself.
bool GameUiScreen::onEnterPressed() {
    return false;
}

// Only ever shows the button; it never hides it when the points reach zero.
void GameUiScreen::showLevelUpButton() {
    if (player->freeStatPoints() > 0) {
        levelUpButton.show();
    }
}
