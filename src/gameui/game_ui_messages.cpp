#include "gameui/game_ui_screen.h"

void GameUiScreen::addSystemMessage(const std::string& /*text*/) {}
void GameUiScreen::addLoudMessage(const std::string& /*text*/) {}
void GameUiScreen::expireSystemMessages(double /*t*/) {}
void GameUiScreen::expireLoudMessages(double /*t*/) {}
void GameUiScreen::addGlobalChatLine(const std::string& /*sender*/, const std::string& /*text*/) {}
void GameUiScreen::addTownChatLine(const std::string& /*sender*/, const std::string& /*text*/) {}
void GameUiScreen::addGuildChatLine(const std::string& /*sender*/, const std::string& /*text*/) {}
void GameUiScreen::addPartyChatLine(const std::string& /*sender*/, const std::string& /*text*/) {}
void GameUiScreen::addWhisperLine(const std::string& /*sender*/, const std::string& /*receiver*/,
                                  const std::string& /*text*/) {}
void GameUiScreen::addLocalChatLine(const std::string& /*sender*/, const std::string& /*text*/) {}

bool GameUiScreen::isMuted(const std::string& /*name*/) const {
    return false;
}
