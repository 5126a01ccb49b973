/*
 * Forwards GameUiScreen's dialog operations to the member dialog that owns each piece of state:
 * system settings, bag, quests, map, party, skills, shop, trade, death, upgrade and the two
 * crafting dialogs. The screen keeps no state of its own here. Nearly every method is a single
 * forwarding call. The exceptions are the crafting openers, which hide the other crafting dialog
 * first, and showPartyInvite, which passes only the inviter's name. Network messages are handed
 * through by const reference.
 */
#include <string>

#include "gameui/game_ui_screen.h"
#include "net/msg/party_quest_msgs.h"

// The port's dialog operations: each hands the call to the dialog that
// owns the state.

bool GameUiScreen::shadowsActive() const {
    // Shadows are a computed call on the system dialog, while detail level and shouts are read
    // straight from its fields.
    return systemDialog.shadowsActive();
}

int GameUiScreen::detailLevel() const {
    return systemDialog.detailLevel;
}

bool GameUiScreen::shoutsEnabled() const {
    return systemDialog.shoutsEnabled;
}

bool GameUiScreen::isHoldingItem() const {
    return bagDialog.isHoldingItem();
}

void GameUiScreen::releaseHeldItem() {
    bagDialog.releaseHeldItem();
}

void GameUiScreen::clearQuests() {
    questDialog.clearQuests();
}

void GameUiScreen::unpackQuests(const AesQuestListMsg& list) {
    questDialog.unpackQuests(list);
}

void GameUiScreen::clearMapMarker() {
    mapDialog.clearMarker();
}

void GameUiScreen::setPartyList(const AesPartyListMsg& list) {
    partyDialog.setList(list);
}

void GameUiScreen::onMapChanged(Terrain* terrain) {
    mapDialog.onMapChanged(terrain);
}

void GameUiScreen::hideMap() {
    mapDialog.hide();
}

// The map dialog's result is dropped, so callers cannot tell whether the map was used.
void GameUiScreen::useMap() {
    (void)mapDialog.useMap();
}

void GameUiScreen::refreshSkills() {
    skillsDialog.refresh();
}

void GameUiScreen::refreshSkillDown() {
    skillsDialog.refreshSkillDown();
}

// The shop dialog hosts every panel kind, the town and guild panels and the lists below, so all of
// these calls share its state.
void GameUiScreen::openShopPanel() {
    shopDialog.openShopPanel();
}

void GameUiScreen::openShopPanelKind2() {
    shopDialog.openShopPanelKind2();
}

void GameUiScreen::openShopPanelKind3() {
    shopDialog.openShopPanelKind3();
}

void GameUiScreen::openShopPanelKind4() {
    shopDialog.openShopPanelKind4();
}

void GameUiScreen::openTownPanel(uint8_t town) {
    shopDialog.openTownPanel(town);
}

void GameUiScreen::openGuildPanel() {
    shopDialog.openGuildPanel();
}

void GameUiScreen::openQuestGiver() {
    questDialog.openQuestGiver();
}

// Passes true, whereas update() passes false when a death begins; update() then calls show() with
// no argument, which leaves the chosen texts in place.
void GameUiScreen::onRevived() {
    deathDialog.show(true);
}

void GameUiScreen::showPartyInvite(const AesPartyMsg& invite) {
    // A newer invitation replaces whatever prompt is open.
    dropDialog.showPartyInvite(invite.playerName);
}

void GameUiScreen::setPvpCapeHolder(const AesPvpCapeMsg& cape) {
    mapDialog.setPvpCapeHolder(cape);
}

void GameUiScreen::setHeroCape(const AesHeroCapeMsg& cape) {
    shopDialog.setHeroCape(cape);
}

void GameUiScreen::setWarehouseInventory(const AesWhInventoryMsg& inventory) {
    shopDialog.setWarehouseInventory(inventory);
}

void GameUiScreen::setShopList(const AesShopListMsg& list) {
    shopDialog.setShopList(list);
}

void GameUiScreen::setSpellList(const AesSpellListMsg& list) {
    shopDialog.setSpellList(list);
}

void GameUiScreen::setGuildMembers(const AesGuildMembersMsg& members) {
    shopDialog.setGuildMembers(members);
}

void GameUiScreen::setTradeStatus(const AesTradeStatusMsg& status) {
    tradeDialog.setTradeStatus(status);
}

void GameUiScreen::showGuildJoinRequest(const AesJoinGuildRequestMsg& request) {
    shopDialog.showGuildJoinRequest(request);
}

// Only the upgrade dialog takes these values, as its armour and weapon risk levels.
void GameUiScreen::setInitValues(uint8_t armourRisk, uint8_t weaponRisk) {
    upgradeDialog.setRiskLevels(armourRisk, weaponRisk);
}

// The two crafting dialogs share one place: only one is shown at a time.
void GameUiScreen::openManuDialog(uint8_t bagSlot) {
    // Hiding first keeps the two crafting dialogs from being shown together; openAlchemyDialog
    // does the same in mirror order.
    alchemyDialog.hide();
    manuDialog.open(bagSlot);
}

void GameUiScreen::openAlchemyDialog(uint8_t bagSlot) {
    manuDialog.hide();
    alchemyDialog.open(bagSlot);
}

// Nothing is hidden here, so the upgrade dialog can be open alongside a crafting dialog.
void GameUiScreen::openUpgradeDialog(uint8_t bagSlot) {
    upgradeDialog.open(bagSlot);
}
