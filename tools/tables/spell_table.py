#!/usr/bin/env python3
"""Writes src/scene/spell/spell_table.h: the 120 rows of the spell table.

The real spells are listed below as id, name, minimum INT, mana base and shop
price ("-" for a spell the shop never sells, stored as -1); every other id of
1..120 is a spare: not used, INT 999, mana base 9999, not sold, named as in
SPARE_NAMES. Icons and cast sounds are derived in spell.cpp, not here.
"""

import sys

from table_output import banner, cpp_string, write_outputs

SPELL_COUNT = 120

REAL_SPELLS = """
1 | Magic Shot | 18 | 8 | 120
2 | Heal | 20 | 15 | 100
3 | Create Food | 18 | 18 | 80
13 | Recall | 10 | 15 | 120
14 | Stamina Drain | 22 | 15 | 200
15 | Energy Shot | 24 | 15 | 240
16 | Fireworks | 25 | 20 | -
17 | Magic Shield | 26 | 19 | 210
18 | Magic Light | 38 | 45 | 535
25 | Stamina Recovery | 20 | 20 | 320
26 | Arrow Shield | 20 | 22 | 300
27 | Fireball | 26 | 27 | 550
28 | Hold | 26 | 24 | 470
29 | Possession | 26 | 25 | 530
30 | Great Heal | 28 | 28 | 880
31 | Poison | 29 | 28 | 640
32 | Great Stamina Recovery | 30 | 45 | 980
37 | Invisibility | 30 | 31 | 1150
38 | Detect Invisibility | 30 | 33 | 1200
39 | Magic Barrier | 32 | 35 | 1050
40 | Tremor | 33 | 34 | 1010
41 | Fire Attack | 34 | 36 | 1250
42 | Cure | 35 | 32 | 1000
43 | Paralyze | 36 | 35 | 1380
44 | Summon | 38 | 35 | 920
45 | Lightning Shot | 38 | 32 | 1140
49 | Confuse Language | 42 | 40 | 1340
50 | Fire Wall | 45 | 42 | 1290
51 | Multi Energy Bolt | 45 | 40 | 1750
52 | Great Magic Shield | 46 | 45 | 1510
53 | Lightning | 47 | 48 | 1707
54 | Fire Field | 48 | 48 | 1490
55 | Poison Cloud | 49 | 48 | 1890
56 | Frost | 50 | 45 | -
61 | Mass Poison | 52 | 52 | 2110
62 | Mass Lightning Shot | 53 | 55 | 2080
63 | Magic Spikes | 56 | 56 | 2390
64 | Ice Tornado | 59 | 58 | -
65 | Lightning Bolt | 58 | 58 | 2525
66 | Berzerk | 59 | 57 | -
67 | Ice Attack | 60 | 59 | 4650
73 | Energy Blast | 67 | 65 | 5270
74 | Fire Blast | 85 | 80 | -
75 | Confusion | 73 | 78 | 7510
76 | Mass Frost | 93 | 93 | -
77 | Earthworm Attack | 97 | 80 | -
78 | Magic Aura | 112 | 90 | -
79 | Armor Attack | 97 | 97 | 23900
85 | Blood Ring Blast | 105 | 120 | -
86 | Mass Poison Cloud | 120 | 130 | 19890
87 | Lightning Blast | 123 | 90 | -
88 | Mass Confusion | 130 | 136 | 13110
89 | Ice Blast | 118 | 115 | -
90 | Illusion Movement | 160 | 150 | 22030
91 | Cancellation | 135 | 120 | -
97 | Illusion | 150 | 143 | 23020
98 | Meteor Attack | 169 | 120 | -
99 | Magic Blast | 174 | 129 | 38610
100 | Inhibition Casting | 172 | 160 | -
109 | Mass Illusion | 180 | 200 | 34160
110 | Snow Storm | 195 | 170 | -
111 | Mass Illusion Movement | 200 | 200 | -
112 | Revive | 100 | 200 | -
113 | Shock Wave | 200 | 180 | -
"""

SPARE_NAMES = """
4 Spare11; 5 Spare12; 6 Spare13; 7 Spare14; 8 Spare15; 9 Spare16; 10 Spare17;
11 Spare18; 12 Spare19; 19 Spare22; 20 Spare23; 21 Spare24; 22 Spare25; 23 Spare26;
24 Spare27; 33 Spare31; 34 Spare32; 35 Spare33; 36 Spare34; 46 Spare41; 47 Spare42;
48 Spare43; 57 Spare51; 58 Spare52; 59 Spare53; 60 Spare54; 68 Spare61; 69 Spare62;
70 Spare63; 71 Spare64; 72 Spare65; 80 Spare71; 81 Spare72; 82 Spare73; 83 Spare74;
84 Spare75; 92 Spare81; 93 Spare82; 94 Spare83; 95 Spare84; 96 Spare85; 101 Spare91;
102 Spare92; 103 Spare93; 104 Spare94; 105 Spare95; 106 Spare96; 107 Spare97;
108 Spare98; 114 Spare101; 115 Spare102; 116 Spare103; 117 Spare104; 118 Spare105;
119 Spare106; 120 Spare107
"""


def rows():
    table = {}
    for line in REAL_SPELLS.strip().splitlines():
        sid, name, min_int, mana, price = (part.strip() for part in line.split("|"))
        table[int(sid)] = (name, True, int(min_int), int(mana), -1 if price == "-" else int(price))
    for entry in SPARE_NAMES.replace("\n", " ").split(";"):
        sid, name = entry.split()
        if int(sid) in table:
            sys.exit("spell %s is both real and spare" % sid)
        table[int(sid)] = (name, False, 999, 9999, -1)
    if sorted(table) != list(range(1, SPELL_COUNT + 1)):
        sys.exit("the spell ids do not cover 1..%d once each" % SPELL_COUNT)
    return table


def header():
    lines = [banner("spell_table.py"), "#pragma once\n", "#include <array>\n",
             '#include "scene/spell/spell_info.h"\n',
             "// Row id - 1 of every spell id 1..120; constant, so static initialisers and",
             "// any thread may read it.",
             "inline constexpr std::array<SpellInfo, kSpellCount> spellTable = {{"]
    table = rows()
    for sid in range(1, SPELL_COUNT + 1):
        name, used, min_int, mana, price = table[sid]
        lines.append("    {%s, %s, %d, %d, %d},  // %d" % (
            cpp_string(name), "true" if used else "false", min_int, mana, price, sid))
    lines.append("}};")
    return "\n".join(lines) + "\n"


write_outputs({"src/scene/spell/spell_table.h": header()})
