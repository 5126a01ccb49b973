/*
 * Builds the two parallel key tables: the names, and the built-in defaults as text, both indexed
 * by a ConfigKey's numeric value. Each table is a function-local static vector, built on the first
 * call to its function and returned by reference. The two global references call those functions
 * when this file's globals are initialised. Entry i of both tables describes the same key, so both
 * must follow the order of ConfigKey. Most defaults are literals; the hot-key defaults come from
 * keyCode and ctrlKey, which turn a key code into its decimal text.
 */
#include "core/config_key.h"

#include <cstdio>

namespace {

// Hot-key defaults are Windows virtual-key codes, plus kCtrlKeyFlag when the
// Ctrl key must be held, kept as decimal text.
std::string keyCode(int code) {
    // Sixteen characters hold any 32-bit int in decimal: at most 11 characters including a minus
    // sign, plus the terminating null, so snprintf never truncates here.
    char text[16];
    std::snprintf(text, sizeof text, "%d", code);
    // The array turns into a std::string through its const char* constructor, which copies the
    // text up to the null.
    return text;
}

// The letter's character code is added to the flag. Example: ctrlKey('M') is 0x10000 + 77 = 65613,
// stored as "65613", while keyCode(0x70) gives "112". Every plain code used in the default table
// is below 0x10000, so no ctrlKey value there equals a keyCode value.
std::string ctrlKey(char letter) {
    return keyCode(kCtrlKeyFlag + letter);
}

}  // namespace

// The vector is constructed once, on the first call, and a function-local static's initialisation
// is thread-safe, so concurrent first calls share one table. The returned reference stays valid
// for the rest of the program.
const std::vector<std::string>& configKeyNameTable() {
    // Position is the key. Inserting a name anywhere but the end shifts every later key's index,
    // so ConfigKey and the default table must change at the same position. The vector's length is
    // not compared with kConfigKeyCount here.
    static const std::vector<std::string> names = {
        "EXTERNAL_MODEL_DIR",
        "INTERNAL_MODEL_DIR",
        "IMAGE_DIR",
        "SOUND_DIR",
        "TERRAIN_DIR",
        "CONTENT_DIR",
        "TERRAIN_MAX_EDGE_SIZE_PER_CHUNK",
        "TERRAIN_NUM_CHILDREN_PER_CHUNK",
        "INTERNAL_MODEL_EXTENSION",
        "SHADER_DIR",
        "BIN_DIR",
        "FONTS_DIR",
        "LOGIN_SERVER_IP",
        "LOGIN_SERVER_INIT_PORT",
        "CREATE_ACCOUNT_SERVER_IP",
        "CREATE_ACCOUNT_SERVER_PORT",
        "DEFAULT_FONT",
        "SYSTEM_MSG_TIMEOUT",
        "LOUD_MSG_TIMEOUT",
        "MAX_SYSTEM_MSGS",
        "MAX_LOUD_MSGS",
        "MAX_MSG_HISTORY",
        "ENTITY_3D_CAST_TIMEOUT",
        "ENTITY_3D_CHAT_TIMEOUT",
        "FPS_PERIOD",
        "RESEND_MIN_WAIT_TIME",
        "RESEND_DEBUG",
        "CLIENT_DEBUG_OVERLAY",
        "CLIENT_SOCKET_PRINTS",
        "MAX_PARTY_EXP_DISTANCE",
        "STEAM_ENABLED",
        "LOGIN_PING_PERIOD",
        "INIT_REL_PCT_SND_LOAD",
        "INIT_REL_PCT_SND_INIT",
        "INIT_REL_PCT_IMG_LOAD",
        "INIT_REL_PCT_IMG_INIT",
        "INIT_REL_PCT_MDL_LOAD",
        "INIT_REL_PCT_MDL_INIT",
        "INIT_REL_PCT_TRN_LOAD",
        "INIT_REL_PCT_TRN_INIT",
        "PRINT_ON_DECRYPT_FAILURE",
        "SHADOWS_ENABLED",
        "SHADOW_MAP_WIDTH",
        "SHADOW_MAP_HEIGHT",
        "SUN_DISTANCE",
        "SUN_SHADOW_FOV",
        "SUN_MIN_ANGLE",
        "SUN_MAX_ANGLE",
        "SUN_Z_OFFSET",
        "GRAPHICS_DETAIL_LEVEL",
        "SOUND_ENABLED",
        "MUSIC_ENABLED",
        "SOUND_VOLUME",
        "MUSIC_VOLUME",
        "WHISPERS_ENABLED",
        "SHOUTS_ENABLED",
        "SHADOW_DEGRADE",
        "GROUND_ITEM_SHADOW_DEGRADE",
        "GROUND_SHADOW_DEGRADE",
        "DIALOG_BOUNDING_PCT",
        "GAME_UI_BOTTOM_BAR_TOP_PCT",
        "BAG_STAGGER_X_PCT",
        "BAG_STAGGER_Y_PCT",
        "BAG_NEW_ITEM_MIN_X_PCT",
        "BAG_NEW_ITEM_MIN_Y_PCT",
        "BAG_NEW_ITEM_MAX_X_PCT",
        "BAG_NEW_ITEM_MAX_Y_PCT",
        "FULL_SCREEN_EXCLUSIVE",
        "WINDOWED_WIDTH",
        "WINDOWED_HEIGHT",
        "TRN_TILE_PIXEL_PLUS_BUFFER",
        "TRN_TILE_PIXEL_MINUS_BUFFER",
        "SOCKET_SEND_FRAGMENT_SIZE",
        "KEY_BIND_HELP",
        "KEY_BIND_SYS",
        "KEY_BIND_BAG",
        "KEY_BIND_CHAR",
        "KEY_BIND_SPELL",
        "KEY_BIND_SKILL",
        "KEY_BIND_MAP",
        "KEY_BIND_CHAT_HISTORY",
        "KEY_BIND_CHAT_ENTRY",
        "KEY_BIND_TRANSPARENCY",
        "KEY_BIND_BATTLE",
        "KEY_BIND_RED_POTION",
        "KEY_BIND_BLUE_POTION",
        "KEY_BIND_GREEN_POTION",
        "KEY_BIND_MOVE_BACK",
        "KEY_BIND_MOVE_FWD",
        "KEY_BIND_MOVE_LEFT",
        "KEY_BIND_MOVE_RIGHT",
        "KEY_BIND_CYCLE_GFX",
        "KEY_BIND_SPECIAL",
        "KEY_BIND_WHISPER",
        "KEY_BIND_PARTY",
        "KEY_BIND_SHIELD",
        "KEY_BIND_QUEST",
        "KEY_BIND_SAFE_MODE",
        "KEY_BIND_AUTO_CTRL",
        "NEED_CTRL_TO_ATK_FRIENDLY",
        "MULTI_EQUIP_LIMIT",
        "CLIENT_ITEM_UPGRADE_TIME",
        "MAX_LEVEL",
        "EMPTY_VAL",
    };
    return names;
}

// The login and account-creation servers default to this machine; a real
// deployment names its server in "global.config".
const std::vector<std::string>& configKeyDefaultTable() {
    // Every value is text, so numbers, flags and key codes are stored in their written form, such
    // as "4096" or "0.5". The trailing comment on each line names the key at that position.
    // Example: ConfigKey::SHADOW_MAP_WIDTH is 42, and entry 42 here is "4096", beside
    // "SHADOW_MAP_WIDTH" at entry 42 of the name table. The hot-key entries begin at index 73,
    // KEY_BIND_HELP, and call keyCode or ctrlKey while this vector is being built, so their
    // snprintf calls run only on the first call.
    static const std::vector<std::string> defaults = {
        "../content/models_non_deliverable/external/",  // EXTERNAL_MODEL_DIR
        "../content/models_non_deliverable/internal/",  // INTERNAL_MODEL_DIR
        "../content/images_non_deliverable/",           // IMAGE_DIR
        "../content/sounds_non_deliverable/",           // SOUND_DIR
        "../content/terrain_maps_non_deliverable/",     // TERRAIN_DIR
        "../content/",                                  // CONTENT_DIR
        "20",                                           // TERRAIN_MAX_EDGE_SIZE_PER_CHUNK
        "8",                                            // TERRAIN_NUM_CHILDREN_PER_CHUNK
        ".tle",                                         // INTERNAL_MODEL_EXTENSION
        "../shaders",                                   // SHADER_DIR
        "../bin",                                       // BIN_DIR
        "../content/fonts_non_deliverable/",            // FONTS_DIR
        "127.0.0.1",                                    // LOGIN_SERVER_IP
        "11015",                                        // LOGIN_SERVER_INIT_PORT
        "127.0.0.1",                                    // CREATE_ACCOUNT_SERVER_IP
        "11016",                                        // CREATE_ACCOUNT_SERVER_PORT
        "0",                                            // DEFAULT_FONT
        "10.0",                                         // SYSTEM_MSG_TIMEOUT
        "30.0",                                         // LOUD_MSG_TIMEOUT
        "12",                                           // MAX_SYSTEM_MSGS
        "6",                                            // MAX_LOUD_MSGS
        "500",                                          // MAX_MSG_HISTORY
        "3.0",                                          // ENTITY_3D_CAST_TIMEOUT
        "10.0",                                         // ENTITY_3D_CHAT_TIMEOUT
        "0.5",                                          // FPS_PERIOD
        "0.2",                                          // RESEND_MIN_WAIT_TIME
        "0",                                            // RESEND_DEBUG
        "0",                                            // CLIENT_DEBUG_OVERLAY
        "0",                                            // CLIENT_SOCKET_PRINTS
        "20.5",                                         // MAX_PARTY_EXP_DISTANCE
        "0",                                            // STEAM_ENABLED
        "10",                                           // LOGIN_PING_PERIOD
        "0.17",                                         // INIT_REL_PCT_SND_LOAD
        "0.04",                                         // INIT_REL_PCT_SND_INIT
        "0.38",                                         // INIT_REL_PCT_IMG_LOAD
        "0.07",                                         // INIT_REL_PCT_IMG_INIT
        "0.16",                                         // INIT_REL_PCT_MDL_LOAD
        "0.04",                                         // INIT_REL_PCT_MDL_INIT
        "0.08",                                         // INIT_REL_PCT_TRN_LOAD
        "0.06",                                         // INIT_REL_PCT_TRN_INIT
        "0",                                            // PRINT_ON_DECRYPT_FAILURE
        "1",                                            // SHADOWS_ENABLED
        "4096",                                         // SHADOW_MAP_WIDTH
        "4096",                                         // SHADOW_MAP_HEIGHT
        "256",                                          // SUN_DISTANCE
        "10",                                           // SUN_SHADOW_FOV
        "50",                                           // SUN_MIN_ANGLE
        "130",                                          // SUN_MAX_ANGLE
        "10",                                           // SUN_Z_OFFSET
        "3",                                            // GRAPHICS_DETAIL_LEVEL
        "1",                                            // SOUND_ENABLED
        "1",                                            // MUSIC_ENABLED
        "0.5",                                          // SOUND_VOLUME
        "0.5",                                          // MUSIC_VOLUME
        "1",                                            // WHISPERS_ENABLED
        "1",                                            // SHOUTS_ENABLED
        "0.7",                                          // SHADOW_DEGRADE
        "0.7",                                          // GROUND_ITEM_SHADOW_DEGRADE
        "0.5",                                          // GROUND_SHADOW_DEGRADE
        "0.05",                                         // DIALOG_BOUNDING_PCT
        "0.10",                                         // GAME_UI_BOTTOM_BAR_TOP_PCT
        "0.015",                                        // BAG_STAGGER_X_PCT
        "0.030",                                        // BAG_STAGGER_Y_PCT
        "0.25",                                         // BAG_NEW_ITEM_MIN_X_PCT
        "0.59",                                         // BAG_NEW_ITEM_MIN_Y_PCT
        "0.38",                                         // BAG_NEW_ITEM_MAX_X_PCT
        "0.78",                                         // BAG_NEW_ITEM_MAX_Y_PCT
        "1",                                            // FULL_SCREEN_EXCLUSIVE
        "800",                                          // WINDOWED_WIDTH
        "450",                                          // WINDOWED_HEIGHT
        "2.5",                                          // TRN_TILE_PIXEL_PLUS_BUFFER
        "2.5",                                          // TRN_TILE_PIXEL_MINUS_BUFFER
        "65000",                                        // SOCKET_SEND_FRAGMENT_SIZE
        keyCode(0x70),                                  // KEY_BIND_HELP: F1
        keyCode(0x7B),                                  // KEY_BIND_SYS: F12
        keyCode(0x75),                                  // KEY_BIND_BAG: F6
        keyCode(0x74),                                  // KEY_BIND_CHAR: F5
        keyCode(0x76),                                  // KEY_BIND_SPELL: F7
        keyCode(0x77),                                  // KEY_BIND_SKILL: F8
        ctrlKey('M'),                                   // KEY_BIND_MAP
        keyCode(0x78),                                  // KEY_BIND_CHAT_HISTORY: F9
        keyCode(0x0D),                                  // KEY_BIND_CHAT_ENTRY: Enter
        keyCode(0x7A),                                  // KEY_BIND_TRANSPARENCY: F11
        keyCode(0x09),                                  // KEY_BIND_BATTLE: Tab
        keyCode(0x2D),                                  // KEY_BIND_RED_POTION: Insert
        keyCode(0x2E),                                  // KEY_BIND_BLUE_POTION: Delete
        keyCode(0x23),                                  // KEY_BIND_GREEN_POTION: End
        keyCode('W'),                                   // KEY_BIND_MOVE_BACK
        keyCode('S'),                                   // KEY_BIND_MOVE_FWD
        keyCode('A'),                                   // KEY_BIND_MOVE_LEFT
        keyCode('D'),                                   // KEY_BIND_MOVE_RIGHT
        ctrlKey('D'),                                   // KEY_BIND_CYCLE_GFX
        keyCode(0x21),                                  // KEY_BIND_SPECIAL: Page Up
        ctrlKey('T'),                                   // KEY_BIND_WHISPER
        ctrlKey('P'),                                   // KEY_BIND_PARTY
        ctrlKey('U'),                                   // KEY_BIND_SHIELD
        ctrlKey('Q'),                                   // KEY_BIND_QUEST
        keyCode(0x24),                                  // KEY_BIND_SAFE_MODE: Home
        ctrlKey('A'),                                   // KEY_BIND_AUTO_CTRL
        "1",                                            // NEED_CTRL_TO_ATK_FRIENDLY
        "10",                                           // MULTI_EQUIP_LIMIT
        "5.0",                                          // CLIENT_ITEM_UPGRADE_TIME
        "1000",                                         // MAX_LEVEL
        "empty_val",                                    // EMPTY_VAL
    };
    // The same reference is returned on every call, so callers can keep it rather than call again.
    return defaults;
}

// Binding this reference runs configKeyNameTable, so initialising this file's globals builds the
// name table. The order of initialisation across files is not fixed, so code in another file's
// static initialiser should call the function rather than read this reference.
const std::vector<std::string>& configKeyNames = configKeyNameTable();
// The same rule holds for the defaults. Index both references with the same ConfigKey value:
// configKeyDefaults[i] is the default text for the key named configKeyNames[i].
const std::vector<std::string>& configKeyDefaults = configKeyDefaultTable();
