#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every configuration key, by its fixed position in the key table. The value
// of an enumerator is its index; the name is the key's name in "global.config".
enum class ConfigKey : int32_t {
    EXTERNAL_MODEL_DIR = 0,
    INTERNAL_MODEL_DIR,
    IMAGE_DIR,
    SOUND_DIR,
    TERRAIN_DIR,
    CONTENT_DIR,
    TERRAIN_MAX_EDGE_SIZE_PER_CHUNK,
    TERRAIN_NUM_CHILDREN_PER_CHUNK,
    INTERNAL_MODEL_EXTENSION,
    SHADER_DIR,
    BIN_DIR,  // 10
    FONTS_DIR,
    LOGIN_SERVER_IP,
    LOGIN_SERVER_INIT_PORT,
    CREATE_ACCOUNT_SERVER_IP,
    CREATE_ACCOUNT_SERVER_PORT,
    DEFAULT_FONT,
    SYSTEM_MSG_TIMEOUT,
    LOUD_MSG_TIMEOUT,
    MAX_SYSTEM_MSGS,
    MAX_LOUD_MSGS,  // 20
    MAX_MSG_HISTORY,
    ENTITY_3D_CAST_TIMEOUT,
    ENTITY_3D_CHAT_TIMEOUT,
    FPS_PERIOD,
    RESEND_MIN_WAIT_TIME,
    RESEND_DEBUG,
    CLIENT_DEBUG_OVERLAY,
    CLIENT_SOCKET_PRINTS,
    MAX_PARTY_EXP_DISTANCE,
    STEAM_ENABLED,  // 30
    LOGIN_PING_PERIOD,
    INIT_REL_PCT_SND_LOAD,
    INIT_REL_PCT_SND_INIT,
    INIT_REL_PCT_IMG_LOAD,
    INIT_REL_PCT_IMG_INIT,
    INIT_REL_PCT_MDL_LOAD,
    INIT_REL_PCT_MDL_INIT,
    INIT_REL_PCT_TRN_LOAD,
    INIT_REL_PCT_TRN_INIT,
    PRINT_ON_DECRYPT_FAILURE,  // 40
    SHADOWS_ENABLED,
    SHADOW_MAP_WIDTH,
    SHADOW_MAP_HEIGHT,
    SUN_DISTANCE,
    SUN_SHADOW_FOV,
    SUN_MIN_ANGLE,
    SUN_MAX_ANGLE,
    SUN_Z_OFFSET,
    GRAPHICS_DETAIL_LEVEL,
    SOUND_ENABLED,  // 50
    MUSIC_ENABLED,
    SOUND_VOLUME,
    MUSIC_VOLUME,
    WHISPERS_ENABLED,
    SHOUTS_ENABLED,
    SHADOW_DEGRADE,
    GROUND_ITEM_SHADOW_DEGRADE,
    GROUND_SHADOW_DEGRADE,
    DIALOG_BOUNDING_PCT,
    GAME_UI_BOTTOM_BAR_TOP_PCT,  // 60
    BAG_STAGGER_X_PCT,
    BAG_STAGGER_Y_PCT,
    BAG_NEW_ITEM_MIN_X_PCT,
    BAG_NEW_ITEM_MIN_Y_PCT,
    BAG_NEW_ITEM_MAX_X_PCT,
    BAG_NEW_ITEM_MAX_Y_PCT,
    FULL_SCREEN_EXCLUSIVE,
    WINDOWED_WIDTH,
    WINDOWED_HEIGHT,
    TRN_TILE_PIXEL_PLUS_BUFFER,  // 70
    TRN_TILE_PIXEL_MINUS_BUFFER,
    SOCKET_SEND_FRAGMENT_SIZE,
    KEY_BIND_HELP,
    KEY_BIND_SYS,
    KEY_BIND_BAG,
    KEY_BIND_CHAR,
    KEY_BIND_SPELL,
    KEY_BIND_SKILL,
    KEY_BIND_MAP,
    KEY_BIND_CHAT_HISTORY,  // 80
    KEY_BIND_CHAT_ENTRY,
    KEY_BIND_TRANSPARENCY,
    KEY_BIND_BATTLE,
    KEY_BIND_RED_POTION,
    KEY_BIND_BLUE_POTION,
    KEY_BIND_GREEN_POTION,
    KEY_BIND_MOVE_BACK,
    KEY_BIND_MOVE_FWD,
    KEY_BIND_MOVE_LEFT,
    KEY_BIND_MOVE_RIGHT,  // 90
    KEY_BIND_CYCLE_GFX,
    KEY_BIND_SPECIAL,
    KEY_BIND_WHISPER,
    KEY_BIND_PARTY,
    KEY_BIND_SHIELD,
    KEY_BIND_QUEST,
    KEY_BIND_SAFE_MODE,
    KEY_BIND_AUTO_CTRL,
    NEED_CTRL_TO_ATK_FRIENDLY,
    MULTI_EQUIP_LIMIT,  // 100
    CLIENT_ITEM_UPGRADE_TIME,
    MAX_LEVEL,
    EMPTY_VAL,
};

// Number of keys in the table.
inline constexpr int32_t kConfigKeyCount = 104;
static_assert(static_cast<int32_t>(ConfigKey::EMPTY_VAL) == kConfigKeyCount - 1);

// The key table: names and built-in defaults, indexed by ConfigKey; never
// changed once built. The functions build it on first use, so they are safe
// from other files' static initialisers; the references are bound to them
// by static initialisation, before main runs.
[[nodiscard]] const std::vector<std::string>& configKeyNameTable();
[[nodiscard]] const std::vector<std::string>& configKeyDefaultTable();
extern const std::vector<std::string>& configKeyNames;
extern const std::vector<std::string>& configKeyDefaults;

// A hot-key value with the Ctrl key held: the key code plus this bit.
inline constexpr int32_t kCtrlKeyFlag = 0x10000;
