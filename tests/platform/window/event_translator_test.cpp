/*
 * Feeds hand-built SDL events through an EventTranslator and checks the WindowMessage entries it
 * appends to a deque. The checks cover message id and wParam per case, coordinates packed in
 * lParam, and the held-key state the translator keeps between events. Each helper zeroes a whole
 * SDL_Event and fills only the fields the translator is given. Modifier state carries from one
 * event to the next within a case, so event order matters.
 */
#include "platform/window/event_translator.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/window/virtual_keys.h"

namespace {

// The scancode is derived from the keycode under the current layout so both fields agree, as
// virtualKeyFromSdl takes both.
SDL_Event key(SDL_Keycode sym, bool down) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    return e;
}

SDL_Event text(const char* utf8) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    // strncpy copies at most size-1 bytes into the zeroed buffer, so the text always stays
    // terminated.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

// Position is fixed at (10, 20); clicks carries SDL's click count, which decides whether a press
// becomes a double click.
SDL_Event button(uint8_t which, bool down, uint8_t clicks) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = which;
    e.button.clicks = clicks;
    e.button.x = 10;
    e.button.y = 20;
    return e;
}

// Both the float and the truncated integer are set; 0.5 truncates to 0, so only preciseY carries a
// half notch.
SDL_Event wheel(float y) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = y;
    e.wheel.y = static_cast<int>(y);
    return e;
}

SDL_Event motion(int x, int y) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event window(SDL_WindowEventID id, int d1 = 0, int d2 = 0) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<uint8_t>(id);
    e.window.data1 = d1;
    e.window.data2 = d2;
    return e;
}

// Only id and wParam are compared per message; lParam is checked in a separate test.
struct Expected {
    WinMsg id;
    uint64_t wParam;
};

struct TranslateCase {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<Expected> messages;
};

// Packs a wheel delta as a signed word into bits 16–31: -240 becomes 0xFF10, then 0xFF100000 after
// the shift.
uint64_t wheelParam(int delta) {
    return static_cast<uint64_t>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16;
}

// Each case runs through one fresh translator in order. Alt held turns keys into system keys and
// drops text. Ctrl+F also yields character 6. A press with clicks 2 is a double click, while
// clicks 3 is a plain press again. Wheel deltas scale by 120 per notch, so 0.5 gives 60.
const std::vector<TranslateCase> kCases = {
    {"plainKeyGivesKeyDownAndUp",
     {key(SDLK_w, true), key(SDLK_w, false)},
     {{WinMsg::KeyDown, 'W'}, {WinMsg::KeyUp, 'W'}}},
    {"altAloneIsASystemKey",
     {key(SDLK_LALT, true), key(SDLK_LALT, false)},
     {{WinMsg::SysKeyDown, vk::Menu}, {WinMsg::SysKeyUp, vk::Menu}}},
    {"f10IsASystemKey",
     {key(SDLK_F10, true), key(SDLK_F10, false)},
     {{WinMsg::SysKeyDown, vk::F10}, {WinMsg::SysKeyUp, vk::F10}}},
    {"altWithDigitIsASystemKey",
     {key(SDLK_LALT, true), key(SDLK_3, true)},
     {{WinMsg::SysKeyDown, vk::Menu}, {WinMsg::SysKeyDown, '3'}}},
    {"altWithF4IsASystemKey",
     {key(SDLK_RALT, true), key(SDLK_F4, true)},
     {{WinMsg::SysKeyDown, vk::Menu}, {WinMsg::SysKeyDown, vk::F4}}},
    {"ctrlFIsAPlainKeyWithAControlCharacter",
     {key(SDLK_LCTRL, true), key(SDLK_f, true)},
     {{WinMsg::KeyDown, vk::Control}, {WinMsg::KeyDown, 'F'}, {WinMsg::Char, 6}}},
    {"ctrlAltFIsAPlainKeyLikeAltGr",
     {key(SDLK_LCTRL, true), key(SDLK_LALT, true), key(SDLK_f, true)},
     {{WinMsg::KeyDown, vk::Control}, {WinMsg::KeyDown, vk::Menu}, {WinMsg::KeyDown, 'F'}}},
    {"controlKeysGiveTheirCharacters",
     {key(SDLK_BACKSPACE, true), key(SDLK_RETURN, true), key(SDLK_ESCAPE, true),
      key(SDLK_TAB, true)},
     {{WinMsg::KeyDown, vk::Back},
      {WinMsg::Char, 8},
      {WinMsg::KeyDown, vk::Return},
      {WinMsg::Char, 13},
      {WinMsg::KeyDown, vk::Escape},
      {WinMsg::Char, 27},
      {WinMsg::KeyDown, vk::Tab},
      {WinMsg::Char, 9}}},
    {"textBecomesCharacters", {text("Hi")}, {{WinMsg::Char, 'H'}, {WinMsg::Char, 'i'}}},
    {"latinTextBecomesCodePageBytes",
     {text("\xC3\xA9\xE2\x82\xAC")},
     {{WinMsg::Char, 0xE9}, {WinMsg::Char, 0x80}}},
    {"unmappableTextBecomesQuestionMark", {text("\xE6\x97\xA5")}, {{WinMsg::Char, '?'}}},
    {"textWhileAltIsHeldIsDropped",
     {key(SDLK_LALT, true), text("x")},
     {{WinMsg::SysKeyDown, vk::Menu}}},
    {"secondClickIsADoubleClick",
     {button(SDL_BUTTON_LEFT, true, 1), button(SDL_BUTTON_LEFT, false, 1),
      button(SDL_BUTTON_LEFT, true, 2), button(SDL_BUTTON_LEFT, false, 2),
      button(SDL_BUTTON_LEFT, true, 3)},
     {{WinMsg::LButtonDown, 0},
      {WinMsg::LButtonUp, 0},
      {WinMsg::LButtonDblClk, 0},
      {WinMsg::LButtonUp, 0},
      {WinMsg::LButtonDown, 0}}},
    {"rightAndMiddleButtons",
     {button(SDL_BUTTON_RIGHT, true, 1), button(SDL_BUTTON_RIGHT, false, 1),
      button(SDL_BUTTON_RIGHT, true, 2), button(SDL_BUTTON_MIDDLE, true, 1)},
     {{WinMsg::RButtonDown, 0},
      {WinMsg::RButtonUp, 0},
      {WinMsg::RButtonDblClk, 0},
      {WinMsg::MButtonDown, 0}}},
    {"wheelNotchesAre120Each",
     {wheel(1.0f), wheel(-2.0f), wheel(0.5f)},
     {{WinMsg::MouseWheel, wheelParam(120)},
      {WinMsg::MouseWheel, wheelParam(-240)},
      {WinMsg::MouseWheel, wheelParam(60)}}},
    {"sizeChange", {window(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 600)}, {{WinMsg::Size, 0}}},
    {"minimiseGivesZeroSizeAndMinimisedActivation",
     {window(SDL_WINDOWEVENT_MINIMIZED)},
     {{WinMsg::Size, 1}, {WinMsg::Activate, 1u << 16}}},
    {"closeAndLeave",
     {window(SDL_WINDOWEVENT_CLOSE), window(SDL_WINDOWEVENT_LEAVE)},
     {{WinMsg::Close, 0}, {WinMsg::MouseLeave, 0}}},
    {"focusChanges",
     {window(SDL_WINDOWEVENT_FOCUS_GAINED), window(SDL_WINDOWEVENT_FOCUS_LOST)},
     {{WinMsg::Activate, 1}, {WinMsg::Activate, 0}}},
};

class TranslateEvents : public ::testing::TestWithParam<TranslateCase> {};

TEST_P(TranslateEvents, givesTheWindowsMessages) {
    EventTranslator translator;
    std::deque<WindowMessage> out;
    for (const SDL_Event& e : GetParam().events) {
        translator.translate(e, out);
    }
    // Sizes must match first, so the loop below never indexes past the expected list.
    ASSERT_EQ(out.size(), GetParam().messages.size());
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].id, GetParam().messages[i].id) << "message " << i;
        EXPECT_EQ(out[i].wParam, GetParam().messages[i].wParam) << "message " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Window, TranslateEvents, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Motion coordinates come back as signed 16-bit halves so -5 survives; the size event's width and
// height are read unsigned from the low and high words.
TEST(TranslateEventsPositions, packClientCoordinatesAsSignedWords) {
    EventTranslator translator;
    std::deque<WindowMessage> out;
    translator.translate(motion(-5, 700), out);
    translator.translate(window(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 600), out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(signedLoWord(out[0].lParam), -5);
    EXPECT_EQ(signedHiWord(out[0].lParam), 700);
    EXPECT_EQ(loWord(static_cast<uint64_t>(out[1].lParam)), 1024);
    EXPECT_EQ(hiWord(static_cast<uint64_t>(out[1].lParam)), 600);
}

// Right Ctrl is tracked under the shared vk::Control code, and its release clears the held state.
TEST(TranslateEventsKeyState, followsModifiersUpAndDown) {
    EventTranslator translator;
    std::deque<WindowMessage> out;
    translator.translate(key(SDLK_RCTRL, true), out);
    EXPECT_TRUE(translator.keyHeld(vk::Control));
    translator.translate(key(SDLK_RCTRL, false), out);
    EXPECT_FALSE(translator.keyHeld(vk::Control));
}

}  // namespace
