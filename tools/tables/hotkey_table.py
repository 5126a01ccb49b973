#!/usr/bin/env python3
"""Writes src/gameui/hotkey_table.h and .cpp: the 22 rebindable hot keys and
the names the hot key dialog shows for key codes.

Each binding row is its configuration key, its default code (a Windows
virtual-key code, plus 0x10000 for a key pressed with CTRL), the name that
code shows and the caption beside its button in the hot key dialog. The
rows are in binding order: the order of matching, saving and the dialog's
buttons. Each key-name row is a virtual-key code and its name; letters and
digits name themselves and are not listed.
"""

import sys

from table_output import banner, cpp_string, write_outputs

CTRL = 0x10000

BINDINGS = """
KEY_BIND_HELP | 112 | F1 | Help:
KEY_BIND_SYS | 123 | F12 | System Settings:
KEY_BIND_BAG | 117 | F6 | Inventory:
KEY_BIND_CHAR | 116 | F5 | Char Dialog:
KEY_BIND_SPELL | 118 | F7 | Spells:
KEY_BIND_SKILL | 119 | F8 | Skills:
KEY_BIND_MAP | 65613 | CTRL+M | Map:
KEY_BIND_CHAT_HISTORY | 120 | F9 | Chat History:
KEY_BIND_CHAT_ENTRY | 13 | ENTER | Chat Entry:
KEY_BIND_TRANSPARENCY | 122 | F11 | Transparency:
KEY_BIND_BATTLE | 9 | TAB | Battle Mode:
KEY_BIND_RED_POTION | 45 | INS | Red Potion:
KEY_BIND_BLUE_POTION | 46 | DEL | Blue Potion:
KEY_BIND_GREEN_POTION | 35 | END | Green Potion:
KEY_BIND_CYCLE_GFX | 65604 | CTRL+D | Cycle Gfx:
KEY_BIND_SPECIAL | 33 | PGUP | Special:
KEY_BIND_WHISPER | 65620 | CTRL+T | Whisper:
KEY_BIND_PARTY | 65616 | CTRL+P | Party Invite:
KEY_BIND_SHIELD | 65621 | CTRL+U | Unequip Shield:
KEY_BIND_QUEST | 65617 | CTRL+Q | Quest Dialog:
KEY_BIND_SAFE_MODE | 36 | HOME | Safe Mode:
KEY_BIND_AUTO_CTRL | 65601 | CTRL+A | CTRL Guard:
"""

KEY_NAMES = """
9 TAB
13 ENTER
32 SPACE
33 PGUP
34 PGDN
35 END
36 HOME
37 LEFT
38 UP
39 RIGHT
40 DOWN
45 INS
46 DEL
112 F1
116 F5
117 F6
118 F7
119 F8
120 F9
121 F10
122 F11
123 F12
"""

BINDING_COUNT = 22


def key_names():
    names = {}
    for line in KEY_NAMES.strip().splitlines():
        code, name = line.split()
        names[int(code)] = name
    return names


def shown_as(code, names):
    key = code & 0xFFFF
    text = "CTRL+" if code & CTRL else ""
    if 65 <= key <= 90 or 48 <= key <= 57:
        text += chr(key)
    return text + names.get(key, "")


def bindings(names):
    rows = []
    for line in BINDINGS.strip().splitlines():
        key, code, shown, caption = (part.strip() for part in line.split("|"))
        if shown_as(int(code), names) != shown:
            sys.exit("%s: code %s does not show as %s" % (key, code, shown))
        rows.append((key, int(code), shown, caption))
    if len(rows) != BINDING_COUNT:
        sys.exit("expected %d bindings" % BINDING_COUNT)
    return rows


def header(names):
    return "".join([
        banner("hotkey_table.py"), "#pragma once\n\n",
        "#include <array>\n#include <cstdint>\n\n#include \"core/config_key.h\"\n\n",
        "// One rebindable hot key: where its code is stored, the code it starts\n",
        "// with, how that code reads, and its caption in the hot key dialog.\n",
        "struct HotkeyBinding {\n",
        "    ConfigKey key;\n",
        "    uint64_t defaultCode;\n",
        "    const char* shownAs;\n",
        "    const char* caption;\n",
        "};\n\n",
        "// A virtual-key code with a name of its own (letters and digits name\n",
        "// themselves).\n",
        "struct KeyNameRow {\n",
        "    uint16_t code;\n",
        "    const char* name;\n",
        "};\n\n",
        "inline constexpr size_t kHotkeyBindingCount = %d;\n" % BINDING_COUNT,
        "inline constexpr size_t kKeyNameCount = %d;\n\n" % len(names),
        "// In binding order: the order of matching, saving and the dialog's buttons.\n",
        "extern const std::array<HotkeyBinding, kHotkeyBindingCount> hotkeyBindings;\n",
        "// In code order.\n",
        "extern const std::array<KeyNameRow, kKeyNameCount> keyNameTable;\n",
    ])


def source(names):
    lines = [banner("hotkey_table.py") + '#include "gameui/hotkey_table.h"\n',
             "const std::array<HotkeyBinding, kHotkeyBindingCount> hotkeyBindings = {{"]
    for key, code, shown, caption in bindings(names):
        lines.append("    {ConfigKey::%s, %d, %s, %s}," % (key, code, cpp_string(shown),
                                                        cpp_string(caption)))
    lines += ["}};", "", "const std::array<KeyNameRow, kKeyNameCount> keyNameTable = {{"]
    for code in sorted(names):
        lines.append("    {%d, %s}," % (code, cpp_string(names[code])))
    lines.append("}};")
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    table = key_names()
    write_outputs({"src/gameui/hotkey_table.h": header(table),
                   "src/gameui/hotkey_table.cpp": source(table)})
