#!/usr/bin/env python3
"""Writes src/world/item_info_table.cpp: the 197 rows of the item info table.

Each column is held as its value followed by the item ids that have it
("value: ids; value: ids", a-b a range of ids); DEFAULTS gives the value of
every id a column does not list. Two columns follow a formula over a range of
ids ("id-37: 51-90" means each id of 51..90 has its id minus 37).
"""

import sys

from table_output import banner, cpp_string, write_outputs

ITEM_COUNT = 197

NAMES = """
0 "Unk", 1 "Armor", 2 "Weapon", 3 "Small Red Potion", 4 "Red Potion", 5 "Small Blue Potion",
6 "Blue Potion", 7 "Small Green Potion", 8 "Green Potion", 9 "Brilliant Green Potion",
10 "Exceptional Green Potion", 11 "Poision Resistance Potion", 12 "Baguette", 13 "Ham",
14 "Fish", 15 "Red Fish", 16 "Green Fish", 17 "Yellow Fish", 18 "Red Carp", 19 "Green Carp",
20 "Gold Carp", 21 "Crucian Carp", 22 "Blue Sea Bream", 23 "Salmon", 24 "Red Sea Bream",
25 "Bass", 26 "Map", 27 "Fishing Rod", 28 "Pretend Corpse Manual", 29 "Archery Manual",
30 "Shield Manual", 31 "Hand Attack Manual", 32 "Short Sword Manual", 33 "Long Sword Manual",
34 "Fishing Manual", 35 "Axe Manual", 36 "Hammer Attack Manual", 37 "Magic Resist Manual",
38 "Alchemy Manual", 39 "Mining Manual", 40 "Manufacturing Manual", 41 "Wand Attack Manual",
42 "Ice Tornado Manual", 43 "Fire Blast Manual", 44 "Blood Ring Blast Manual",
45 "Cancel Manual", 46 "Shock Wave Manual", 47 "Inhibition Manual", 48 "Recall Scroll",
49 "Invisibility Scroll", 50 "Detect Invisibility Scroll", 51 "Snake Meat", 52 "Snake Skin",
53 "Snake Teeth", 54 "Snake Tongue", 55 "Ant Leg", 56 "Ant Antenna", 57 "Cyclops Eye",
58 "Cyclops Hand", 59 "Cyclops Heart", 60 "Cyclops Meat", 61 "Cyclops Leather",
62 "Howler Heart", 63 "Howler Leather", 64 "Howler Tail", 65 "Howler Teeth", 66 "Howler Claw",
67 "Howler Tongue", 68 "Clay Piece", 69 "Stone Piece", 70 "Orc Meat", 71 "Orc Leather",
72 "Orc Teeth", 73 "Ogre Scalp", 74 "Ogre Heart", 75 "Ogre Meat", 76 "Ogre Leather",
77 "Ogre Teeth", 78 "Ogre Claw", 79 "Scorpion Claw", 80 "Scorpion Meat", 81 "Scorpion Stinger",
82 "Scorpion Skin", 83 "Skeleton Bones", 84 "Slime", 85 "Troll Heart", 86 "Troll Meat",
87 "Troll Leather", 88 "Troll Claw", 89 "Alchemy Cauldron", 90 "Manufacturing Hammer",
91 "Hair Color Potion", 92 "Hair Style Potion", 93 "Skin Color Potion", 94 "Invis Potion",
95 "Sex Change Potion", 96 "Ogre Potion", 97 "Underwear Potion", 98 "Diamond", 99 "Ruby",
100 "Sapphire", 101 "Emerald", 102 "Gold Ore", 103 "Copper Ore", 104 "Silver Ore",
105 "Iron Ore", 106 "Crystal", 107 "Steel Bar", 108 "Copper Bar", 109 "Big Red Potion",
110 "Gold Bar", 111 "Silver Bar", 112 "Big Blue Potion", 113 "Mystic Bar",
114 "Big Green Potion", 115 "Mystic Ore", 116 "Diamond Ware", 117 "Ruby Ware",
118 "Sapphire Ware", 119 "Emerald Ware", 120 "Crystal Ware", 121 "Magic Diamond",
122 "Magic Ruby", 123 "Magic Emerald", 124 "Magic Sapphire", 125 "Dye Indigo", 126 "Dye Ivory",
127 "Dye Gold", 128 "Dye Bright Red", 129 "Dye Green", 130 "Dye Gray", 131 "Dye Aqua",
132 "Dye Pink", 133 "Dye Violet", 134 "Dye Blue", 135 "Dye Tan", 136 "Dye Khaki",
137 "Dye Yellow", 138 "Dye Red", 139 "Dye Black", 140 "Bleach", 141 "Bouquette",
142 "Flower Basket", 143 "Flower Pot", 144 "Demon Eye", 145 "Demon Heart", 146 "Demon Meat",
147 "Demon Leather", 148 "Unicorn Heart", 149 "Unicorn Horn", 150 "Unicorn Meat",
151 "Unicorn Leather", 152 "Werewolf Heart", 153 "Werewolf Nail", 154 "Werewolf Meat",
155 "Werewolf Tail", 156 "Werewolf Teeth", 157 "Werewolf Leather", 158 "Werewolf Claw",
159 "Lava Stone", 160 "Stone Of Blood", 161 "Stone Of Preservation", 162 "Unfreeze Potion",
163 "Lottery Ticket", 164 "Gold", 165 "Arrow", 166 "Poison Arrow", 167 "Fencing Manual",
168 "Guild Admission Ticket", 169 "Magic Essence", 170 "Dye Teal", 171 "Dye Dark Blue",
172 "Dye Orange", 173 "Rabbit Foot", 174 "Cat Tail", 175 "Zombie Flesh", 176 "Frog Leg",
177 "Reaper Skull", 178 "Reaper Claw", 179 "Hunter Teeth", 180 "Hunter Spike", 181 "Hunter Leg",
182 "Elf Ear", 183 "Fireworks Manual", 184 "Frost Manual", 185 "Mass Frost Manual",
186 "Berzerk Manual", 187 "Earthworm Attack Manual", 188 "Magic Aura Manual",
189 "Lightning Blast Manual", 190 "Ice Blast Manual", 191 "Meteor Attack Manual",
192 "Mass Illusion Movement Mnl", 193 "Snow Storm Manual", 194 "Shock Wave Manual",
195 "Orb of Light", 196 "Stat Reset Potion"
"""

COLUMNS = {
    "weightPerUnit": """
0: 1-3, 5, 7, 26, 28-50, 164, 167, 168, 183-196; 0.1: 165, 166; 1: 4, 6, 8-17, 21, 51-56,
60, 65, 70-72, 84, 91-97, 125-140, 162, 163, 170-174, 176, 179, 182; 2: 18, 19, 25, 57, 59,
63, 67, 68, 73, 77, 98-101, 103, 104, 106, 115-124, 141-143, 148, 175; 3: 20, 22, 24, 27, 58,
64, 66, 88, 102, 105, 149, 153, 156, 158; 4: 23, 78, 82, 152, 178; 5: 69, 80, 86, 87, 109,
112, 114, 144, 150, 154, 157, 169, 177; 6: 61, 155, 180; 7: 75, 76, 89, 151; 8: 62, 181;
9: 108, 147; 10: 81, 107; 11: 85, 111; 12: 79, 146; 13: 83; 15: 110, 145; 16: 74;
20: 90, 113; 40: 160, 161; 50: 159; 10000: 0
""",
    "pricePerUnit": """
0: 0-2; 0.1: 165, 166; 1: 164; 2: 196; 5: 12; 10: 3, 5, 7, 13, 84, 173, 183; 15: 174;
30: 14, 26; 32: 55; 34: 56; 40: 175; 50: 54, 69, 70, 79, 83, 103, 184, 186, 195;
55: 53, 80, 81, 176; 56: 72; 57: 51; 60: 179; 65: 4, 6, 8; 70: 64-66, 181; 75: 67, 88;
80: 180; 85: 178; 90: 60, 62, 82, 177; 95: 68; 100: 17, 27-36, 38-47, 105, 125-140, 167,
170-172, 185, 187-189; 110: 182; 120: 48; 125: 109, 112, 114; 140: 153, 156, 158; 145: 85;
150: 115; 160: 59; 170: 57; 175: 52; 180: 86; 193: 71; 200: 11, 16, 21, 75, 104, 162, 190;
210: 152; 215: 77, 78; 230: 73; 250: 154; 270: 58; 275: 108; 300: 91, 102, 106, 155, 191;
320: 63; 330: 50; 335: 87; 340: 74; 400: 15, 92; 500: 25, 37, 93, 120, 143; 560: 49;
600: 9, 61; 660: 107; 700: 94; 800: 23; 820: 157; 840: 76; 1000: 89, 141, 168, 192-194;
1200: 10, 18; 1500: 19, 90, 142; 1760: 111; 2000: 22, 24, 99-101, 146, 150;
3000: 20, 98, 117-119, 144; 3300: 110; 4000: 95, 97, 113; 5000: 96, 116, 122-124, 145, 148,
159, 169; 6000: 147, 151; 8000: 121; 10000: 160, 161; 15000: 149; 50000: 163
""",
    "maxEndurance": "200: 27, 107, 108, 110, 111, 113; 300: 89, 90; 3: 159",
    "useDelay": "0: 1, 2, 26, 89, 90, 159-161",
    "maxStack": """
0: 0; 50: 52-57, 62, 63, 65, 66, 68, 69, 71, 72, 77-79, 81-84, 102-106, 115-120, 153, 156,
174-176, 179, 195; 250: 165, 166; 999: 164
""",
    "iconIndex": """
0: 0-2; 1: 3, 5, 7, 9-11, 91-97, 125-140, 162, 170-172; 2: 4, 6, 8; 3: 12; 4: 13; 5: 14-17;
6: 18-21; 7: 22, 24; 8: 23; 9: 25; 10: 26; 11: 27; 12: 28-47, 167, 183-194;
13: 48-50, 163, 168; id-37: 51-90; 54: 98-101; 55: 102-105; 56: 106;
57: 107, 108, 110, 111, 113; 59: 115; 60: 116-120; 61: 121-124; 80: 164; 81: 141; 82: 142;
83: 143; 84: 165; 85: 166; 86: 109, 112, 114, 196; 87: 169; 98: 195; id-82: 144-161;
id-85: 173-182
""",
    "tintColor": """
FF8080FF: 3, 4, 18, 24, 99, 109, 117, 122; 8080FFFF: 5, 6, 21, 22, 100, 112, 113, 118, 124;
80C080FF: 7, 8, 114; 30C030FF: 9; 00FF00FF: 10; 308030FF: 11; FF6060FF: 15; 60FF60FF: 16;
FFFF60FF: 17; 80FF80FF: 19, 101, 119, 123; D4AF37FF: 20, 102, 110; B0B0FFFF: 42;
FFB0C0FF: 43; FFA0A0FF: 44; A0A0A0FF: 45; A0FFFFFF: 46; 808080FF: 47, 107, 130;
400202FF: 91; 404040FF: 92, 105; 121212FF: 93; 80808080: 94; 400000FF: 95; 800080FF: 96;
606060FF: 97; B87333FF: 103, 108; B0B0B0FF: 120; 550081FF: 125; E1E1FD7F: 126;
E6C200FF: 127; DC1460FF: 128; 338033FF: 129; 009999FF: 131; FFC0CBFF: 132; 5F00AAFF: 133;
1A1A99FF: 134; D2B48CFF: 135; A0995DFF: 136; B3B300FF: 137; 993333FF: 138; 1A1A1AFF: 139;
202060FF: 162; DFDFDFFF: 168; 008080FF: 170; 000058FF: 171; FFA500FF: 172, 183;
00008BFF: 184; 00009BFF: 185; FF5F00FF: 186; A52A2AFF: 187; E6E6FAFF: 188; FFFF00FF: 189;
0000ABFF: 190, 193; 600000FF: 191; 9400D3FF: 192; 851A1AFF: 194; 9932CCFF: 196
""",
    "displaySize": """
1.0: 1, 2, 27, 89, 90; 0.6: 144-148, 150, 151, 159; 0.7: 55, 56, 165, 166, 177;
0.8: 149, 180-182, 196; 0.3: 173, 176, 195
""",
}

# The value of every id a column does not list; None: the column lists every id.
DEFAULTS = {
    "weightPerUnit": None,
    "pricePerUnit": None,
    "maxEndurance": "1",
    "useDelay": "0.15",
    "maxStack": "1",
    "iconIndex": None,
    "tintColor": "FFFFFFFF",
    "displaySize": "0.5",
}


def expand_ids(text):
    ids = []
    for part in text.split(","):
        part = part.strip()
        if "-" in part:
            first, last = part.split("-")
            ids.extend(range(int(first), int(last) + 1))
        else:
            ids.append(int(part))
    return ids


def expand_column(name):
    values = {}
    for group in " ".join(COLUMNS[name].split()).split(";"):
        value, ids = group.split(":")
        value = value.strip()
        for item_id in expand_ids(ids):
            if item_id in values:
                sys.exit("%s lists item %d twice" % (name, item_id))
            if value.startswith("id-"):
                values[item_id] = str(item_id - int(value[3:]))
            else:
                values[item_id] = value
    for item_id in range(ITEM_COUNT):
        if item_id not in values:
            if DEFAULTS[name] is None:
                sys.exit("%s has no value for item %d" % (name, item_id))
            values[item_id] = DEFAULTS[name]
    if sorted(values) != list(range(ITEM_COUNT)):
        sys.exit("%s names an id outside 0..%d" % (name, ITEM_COUNT - 1))
    return values


def names():
    table = {}
    for entry in " ".join(NAMES.split("\n")).split('",'):
        entry = entry.strip().rstrip('"')
        if not entry:
            continue
        item_id, name = entry.split(' "', 1)
        table[int(item_id)] = name
    if sorted(table) != list(range(ITEM_COUNT)):
        sys.exit("the names do not cover 0..%d once each" % (ITEM_COUNT - 1))
    return table


def double(text):
    return text if "." in text else text + ".0"


def source():
    columns = {name: expand_column(name) for name in COLUMNS}
    lines = [banner("item_table.py"), '#include "world/item_info.h"\n',
             "// name, weightPerUnit, pricePerUnit, maxEndurance, useDelay, maxStack,",
             "// iconIndex, tintColor, displaySize",
             "constexpr std::array<ItemInfo, kItemCount> itemInfoTable = {{"]
    for item_id, name in sorted(names().items()):
        lines.append("    {%s, %s, %s, %s, %s, %s, %s, 0x%sU, %s},  // %d" % (
            cpp_string(name), double(columns["weightPerUnit"][item_id]),
            double(columns["pricePerUnit"][item_id]), columns["maxEndurance"][item_id],
            double(columns["useDelay"][item_id]), columns["maxStack"][item_id],
            columns["iconIndex"][item_id], columns["tintColor"][item_id],
            double(columns["displaySize"][item_id]), item_id))
    lines.append("}};")
    return "\n".join(lines) + "\n"


write_outputs({"src/world/item_info_table.cpp": source()})
