#!/usr/bin/env python3
"""Writes src/world/armor_info_table.cpp and src/world/weapon_info_table.cpp.

The game's own rows (GIVEN_ARMOR, GIVEN_WEAPONS) and the empty rows are kept
as they are; every other row is filled by the five steps of RULE, in order,
and its comment in the output names where each of its values came from.
"""

import math
import re
import sys
import textwrap

from table_output import ROOT, banner, cpp_string, write_outputs

RULE = """\
Rows the game's data gives are kept; a script writes every other row, in these
steps, in order; no step changes what an earlier step fixed; steps 2-4 set
every column except modelId:
1. Given: the given rows, the regularities (bows 2 hands, range 10; wands and
   staves 1 hand, speed 3, weight 10; empty rows 1000, 2008, 3000, 4000, 5000,
   6000 all 0, white, no name, model 0), magicAbsorption 0 everywhere,
   Claymore 1019's endurance 1000.
2. Variants: "X+n" is row X with price x (1 + 3n), minLevel + 10n,
   damageBonus + n (Dagger -> Dagger+1); "X (MSk)" is "X (MS0)", where that row
   exists, with price x (1 + k/10), rounded up.
3. Copies: any other row copies the nearest given, non-empty, non-"+n" row of
   its group (ties: lower id). Legs and feet copy the body row of their
   material as authored (Chain Hose <- Chain Mail; each plate leggings <- the
   plate mail of its family; Trousers, Knee Trousers, Skirt, Shoes <- Tunic;
   Boots <- Leather Armor) with weight, endurance, price, defence and
   absorption x 1/2 (legs) or x 1/5 (feet), rounded up.
4. Family words, on the rows of step 3: requirements none, level 0, range 1
   (bows 10), white, grade copied; then the first word that matches:
   "Dark Knight" level 180, endurance 30000, 1A0066FF, grade 9; "Dark Mage"
   the same with 808080FF and MAG 150 (weapons INT 150); "Knight" level 80,
   FFF0ABFF, grade 3; "Wizard" MAG 100 (weapons INT 100), level 80; a proper
   name (Xiyra, Iferag, Lizoga, Migatius, Dracoringer, Devala, Abalrien,
   Azzurian), "Blood", "Ensanguined", "of Virtue": grade 9, colour kept.
5. modelId of every row not given, the first that applies: Bodice 140, Long
   Bodice 144 (the item models draw their male forms with Tunic's); the model
   of the given, else lowest-id, row with the same item icon cells (armour:
   both cells); the model-table file named after the row ("m_chain" 98,
   "ls_claymore" 77; in body, hauberk, legs and feet the "m_" entry, whose
   m + 1 is its "w_" entry); its glow or attack family (Iferag -> ice,
   Azzurian and Abalrien -> fire/flame, Lizoga -> lightning, Ensanguined ->
   xelima, of Virtue -> kloness, Sword of Stone -> ls_medusa, Dracoringer ->
   ls_storm_bringer); a match by meaning, listed below."""

WHITE = 0xFFFFFFFF

# group, first id, last id, array name, model-table kind prefix
ARMOR_GROUPS = [
    ("body", 1, 19, "bodyArmorInfo", "m_"),
    ("hauberk", 1000, 1006, "hauberkArmorInfo", "m_"),
    ("legs", 2000, 2008, "legsArmorInfo", "m_"),
    ("helmet", 3000, 3009, "helmetArmorInfo", "helm_"),
    ("shield", 4000, 4010, "shieldArmorInfo", "shield_"),
    ("feet", 5000, 5002, "feetArmorInfo", "m_"),
    ("cape", 6000, 6004, "capeArmorInfo", "cape"),
]
WEAPON_GROUPS = [
    ("bare hand", 1, 1, "bareHandWeaponInfo", ""),
    ("short swords", 2, 10, "shortSwordWeaponInfo", "ss_"),
    ("long swords", 1001, 1047, "longSwordWeaponInfo", "ls_"),
    ("fencing weapons", 2001, 2011, "fencingWeaponInfo", "f_"),
    ("axes", 3001, 3024, "axeWeaponInfo", "a_"),
    ("hammers", 4001, 4004, "hammerWeaponInfo", "h_"),
    ("bows", 5001, 5006, "bowWeaponInfo", "b_"),
    ("wands and staves", 6001, 6027, "wandWeaponInfo", "s_"),
]

ARMOR_NAMES = """
1: ; 2: Tunic; 3: Chemise; 4: Bodice; 5: Long Bodice; 6: Robe; 7: Wizard Robe;
8: Leather Armor; 9: Scale Mail; 10: Chain Mail; 11: Plate Mail; 12: Knight Plate Mail;
13: Dark Knight Leather Armor; 14: Dark Knight Scale Mail; 15: Dark Knight Chain Mail;
16: Dark Knight Plate Mail; 17: Dark Mage Robe; 18: Xiyra Plate Mail; 19: Santa Suit;
1000: ; 1001: ; 1002: Shirt; 1003: Hauberk; 1004: Knight Hauberk; 1005: Wizard Hauberk;
1006: Dark Knight Hauberk;
2000: ; 2001: Trousers; 2002: Knee Trousers; 2003: Skirt; 2004: Chain Hose;
2005: Plate Leggings; 2006: Knight Plate Leggings; 2007: Dark Knight Plate Leggings; 2008: ;
3000: ; 3001: Helmet; 3002: Full Helmet; 3003: Knight Helmet; 3004: Wings Helmet;
3005: Horned Helmet; 3006: Wizard Cap; 3007: Wizard Hat; 3008: Dark Knight Helmet;
3009: Dark Mage Hat;
4000: ; 4001: Wooden Shield; 4002: Leather Shield; 4003: Buckler; 4004: Scutum Shield;
4005: Blonde Shield; 4006: Iron Shield; 4007: Heater Shield; 4008: Knight Shield;
4009: Kite Shield; 4010: Xiyra Shield;
5000: ; 5001: Shoes; 5002: Boots;
6000: ; 6001: Cape; 6002: Cape Of Destruction; 6003: Champion's Cape; 6004: Champion's Cape
"""

WEAPON_NAMES = """
1: ; 2: Dagger; 3: Dagger+1; 4: Short Sword; 5: Short Sword+1; 6: Xiphos; 7: Xiphos+1;
8: Spatha; 9: Spatha+1; 10: Excalibur;
1001: Cutlass; 1002: Cutlass+1; 1003: Cutlass+2; 1004: Long Sword; 1005: Long Sword+1;
1006: Long Sword+2; 1007: Scimitar; 1008: Scimitar+1; 1009: Scimitar+2; 1010: Falchion;
1011: Falchion+1; 1012: Falchion+2; 1013: Broad Sword; 1014: Broad Sword+1;
1015: Broad Sword+2; 1016: Bastard Sword; 1017: Bastard Sword+1; 1018: Bastard Sword+2;
1019: Claymore; 1020: Claymore+1; 1021: Claymore+2; 1022: Crusader Sword;
1023: Crusader Sword+1; 1024: Crusader Sword+2; 1025: Knight Crusader Sword;
1026: Dark Knight Crusader Sword; 1027: Flameberge; 1028: Flameberge+1; 1029: Flameberge+2;
1030: Flameberge+3; 1031: Knight Flameberge; 1032: Dark Knight Flameberge;
1033: Giant Sword; 1034: Dark Knight Giant Sword; 1035: Dark Knight Templar Sword;
1036: Black Shadow Sword; 1037: Blood Sword; 1038: Iferag Blade; 1039: Sword of Stone;
1040: Demon Slayer; 1041: Blade of Virtue; 1042: Lizoga Blade; 1043: Migatius Blade;
1044: Dracoringer; 1045: Devala; 1046: Ensanguined Blade; 1047: Abalrien Sword;
2001: Rapier; 2002: Rapier+1; 2003: Rapier+2; 2004: Estoc; 2005: Estoc+1; 2006: Estoc+2;
2007: Knight Rapier; 2008: Dark Knight Rapier; 2009: Blood Rapier; 2010: Estoc of Virtue;
2011: Ensanguined Rapier;
3001: Pickaxe; 3002: Light Axe; 3003: Light Axe+1; 3004: Light Axe+2; 3005: Tomahoc;
3006: Tomahoc+1; 3007: Tomahoc+2; 3008: Saxon Axe; 3009: Saxon Axe+1; 3010: Saxon Axe+2;
3011: Double Axe; 3012: Double Axe+1; 3013: Double Axe+2; 3014: War Axe; 3015: War Axe+1;
3016: War Axe+2; 3017: Knight War Axe; 3018: Battle Axe; 3019: Battle Axe+1;
3020: Battle Axe+2; 3021: Blood Axe; 3022: Golden Axe; 3023: Axe of Virtue;
3024: Ensanguined Axe;
4001: Hammer; 4002: Battle Hammer; 4003: Barbarian Hammer; 4004: Giant Battle Hammer;
5001: Short Bow; 5002: Long Bow; 5003: Composite Bow; 5004: Penetrating Bow;
5005: Abalrien Bow; 5006: Dark Elf Bow;
6001: Magic Wand (MS0); 6002: Magic Wand (MS10); 6003: Magic Wand (MS20);
6004: Magic Wand (MS30); 6005: Magic Shield Wand; 6006: Wizard Magic Wand (MS10);
6007: Wizard Magic Wand (MS20); 6008: Dark Mage Wand; 6009: Dark Mage Staff;
6010: Deranged Wand (MS0); 6011: Deranged Wand (MS10); 6012: Deranged Wand (MS20);
6013: Wand of Virtue (MS0); 6014: Wand of Virtue (MS10); 6015: Wand of Virtue (MS20);
6016: Revitalization Wand (MS0); 6017: Revitalization Wand (MS10);
6018: Revitalization Wand (MS20); 6019: Iferag Wand (MS0); 6020: Iferag Wand (MS10);
6021: Iferag Wand (MS20); 6022: Azzurian Wand (MS0); 6023: Azzurian Wand (MS10);
6024: Azzurian Wand (MS20); 6025: Lizoga Wand (MS0); 6026: Lizoga Wand (MS10);
6027: Lizoga Wand (MS20)
"""

# id | needs | weight | max end. | price | level | defense | absorption | colour | grade | model
GIVEN_ARMOR = """
1 | - | 0 | 0 | 0 | 0 | 0 | 0 | white | 0 | 0
2 | - | 5 | 300 | 350 | 0 | 0 | 0 | white | 3 | 136
6 | MAG 100 | 10 | 1000 | 1000 | 0 | 12 | 1 | white | 2 | 122
7 | MAG 100 | 10 | 1200 | 3000 | 80 | 14 | 2 | B3A878FF | 3 | 122
11 | - | 100 | 3000 | 4500 | 0 | 37 | 40 | white | 3 | 118
12 | - | 100 | 3500 | 10000 | 85 | 40 | 42 | FFF0ABFF | 3 | 118
18 | - | 100 | 5000 | 45000 | 0 | 53 | 50 | ABE080FF | 9 | 118
1001 | - | 0 | 0 | 0 | 0 | 0 | 0 | white | 0 | 142
1004 | DEX 100 | 12 | 1000 | 2400 | 70 | 12 | 12 | FFF0ABFF | 3 | 112
2000 | - | 0 | 0 | 0 | 0 | 0 | 0 | white | 0 | 138
3007 | MAG 130 | 15 | 800 | 3000 | 80 | 10 | 15 | white | 2 | 62
3009 | MAG 150 | 15 | 30000 | 5000 | 180 | 12 | 20 | 808080FF | 9 | 62
4001 | - | 8 | 300 | 100 | 0 | 0 | 8 | white | 1 | 204
4009 | - | 40 | 800 | 1800 | 0 | 0 | 35 | white | 3 | 203
4010 | - | 40 | 1600 | 45000 | 0 | 0 | 50 | white | 9 | 200
6002 | - | 2 | 300 | 1 | 0 | 0 | 0 | white | 3 | 409
6003 | - | 2 | 300 | 2000 | 0 | 0 | 0 | white | 9 | 412
6004 | - | 2 | 300 | 2000 | 0 | 0 | 0 | white | 9 | 413
"""
EMPTY_ARMOR = [1000, 2008, 3000, 4000, 5000, 6000]

# id | hands | speed | weight | INT | max end. | price | level | hit | small | large | bonus |
# range | colour | grade | model
GIVEN_WEAPONS = """
1 | 1 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 1d1 | 1d1 | 0 | 1 | white | 0 | 0
2 | 1 | 0 | 2 | 0 | 800 | 25 | 0 | 0 | 1d5 | 1d4 | 0 | 1 | white | 0 | 209
3 | 1 | 0 | 2 | 0 | 800 | 100 | 10 | 0 | 1d5 | 1d4 | 1 | 1 | white | 0 | 209
10 | 1 | 4 | 40 | 0 | 8000 | 10000 | 100 | 30 | 2d10 | 2d12 | 4 | 1 | white | 9 | 210
1013 | 2 | 6 | 28 | 0 | 800 | 250 | 0 | 0 | 2d7 | 2d8 | 0 | 1 | white | 0 | 76
1037 | 2 | 11 | 131 | 0 | 8000 | 31000 | 0 | 0 | 4d7 | 4d7 | 1 | 1 | FF6666FF | 9 | 76
1042 | 2 | 13 | 140 | 47 | 4000 | 14000 | 0 | 0 | 1d11 | 1d12 | 3 | 4 | white | 9 | 89
2008 | 1 | 3 | 12 | 0 | 30000 | 1100 | 180 | 0 | 1d14 | 1d15 | 0 | 1 | 1A0066FF | 9 | 39
3001 | 1 | 10 | 10 | 0 | 1000 | 500 | 0 | 0 | 2d4 | 2d4 | 0 | 1 | white | 0 | 6
4001 | 2 | 12 | 90 | 0 | 2000 | 3000 | 0 | 0 | 3d7 | 3d9 | 0 | 1 | white | 1 | 54
5002 | 2 | 5 | 12 | 0 | 800 | 200 | 0 | 0 | 1d7 | 1d7 | 0 | 10 | white | 1 | 17
6001 | 1 | 3 | 10 | 0 | 600 | 200 | 0 | 0 | 2d4 | 2d4 | 0 | 1 | white | 1 | 189
6005 | 1 | 3 | 10 | 130 | 5000 | 5000 | 0 | 0 | 2d4 | 2d4 | 0 | 1 | white | 9 | 191
6016 | 1 | 3 | 10 | 150 | 5000 | 10000 | 0 | 0 | 2d4 | 2d4 | 0 | 1 | white | 9 | 192
"""
# Single given values of rows that are otherwise filled by the steps.
GIVEN_WEAPON_VALUES = {1019: {"maxEndurance": 1000}}
# Columns every row of a group has.
WEAPON_REGULARITIES = {
    "bows": {"hands": 2, "range": 10},
    "wands and staves": {"hands": 1, "speed": 3, "weight": 10},
}

# The item icon cells: armour male/female, weapons one cell.
ARMOR_ICON_CELLS = """
1: 99/99; 2: 1/11; 3: 1/11; 4: 1/6; 5: 1/16; 6: 2/12; 7: 2/12; 8: 3/13; 9: 4/14; 10: 5/15;
11: 0/10; 12: 0/10; 13: 3/13; 14: 4/14; 15: 5/15; 16: 0/10; 17: 2/12; 18: 0/10; 19: 28/38;
1000: 99/99; 1001: 99/99; 1002: 7/17; 1003: 8/18; 1004: 8/18; 1005: 8/18; 1006: 8/18;
2000: 99/99; 2001: 21/31; 2002: 20/30; 2003: 20/9; 2004: 22/32; 2005: 23/33; 2006: 23/33;
2007: 23/33; 2008: 99/99; 5000: 99/99; 5001: 24/24; 5002: 34/34; 3000: 99/99; 3001: 25/25;
3002: 35/35; 3003: 35/35; 3004: 26/26; 3005: 36/36; 3006: 27/27; 3007: 37/37; 3008: 35/35;
3009: 37/37; 4000: 99/99; 4001: 40/40; 4002: 50/50; 4003: 41/41; 4004: 51/51; 4005: 42/42;
4006: 52/52; 4007: 43/43; 4008: 53/53; 4009: 44/44; 4010: 54/54; 6000: 99/99; 6001: 19/19;
6002: 29/29; 6003: 39/39; 6004: 49/49
"""
WEAPON_ICON_CELLS = {
    1: "189",
    2: "100, 100, 101, 101, 102, 102, 103, 103, 104",
    1001: "105, 105, 105, 106, 106, 106, 107, 107, 107, 108, 108, 108, 109, 109, 109, 110, "
          "110, 110, 111, 111, 111, 112, 112, 112, 112, 112, 113, 113, 113, 113, 113, 113, "
          "114, 114, 115, 116, 109, 117, 118, 119, 120, 121, 122, 123, 124, 125, 157",
    2001: "126, 126, 126, 127, 127, 127, 126, 126, 126, 128, 129",
    3001: "130, 131, 131, 131, 132, 132, 132, 133, 133, 133, 134, 134, 134, 135, 135, 135, "
          "135, 136, 136, 136, 135, 137, 138, 139",
    4001: "140, 141, 142, 141",
    5001: "143, 144, 145, 146, 147, 148",
    6001: "149, 149, 149, 150, 156, 151, 151, 149, 152, 153, 153, 153, 154, 154, 154, 155, "
          "155, 155, 158, 158, 158, 159, 159, 159, 160, 160, 160",
}

# Step 3: the body row each legs and feet row is made from, and its factor.
LEG_AND_FEET_SOURCES = {
    2001: 2, 2002: 2, 2003: 2, 2004: 10, 2005: 11, 2006: 12, 2007: 16, 5001: 2, 5002: 8,
}
SCALED_ARMOR_COLUMNS = ["weight", "maxEndurance", "price", "defense", "absorption"]

PROPER_NAMES = ["Xiyra", "Iferag", "Lizoga", "Migatius", "Dracoringer", "Devala", "Abalrien",
                "Azzurian", "Blood", "Ensanguined", "of Virtue"]

# Step 5.
BODICE_MODELS = {"Bodice": 140, "Long Bodice": 144}
NAMED_MODELS = {
    "Leather Armor": "m_leather", "Scale Mail": "m_scale", "Chain Mail": "m_chain",
    "Santa Suit": "m_santa_suit", "Shirt": "m_shirt", "Hauberk": "m_hauberk",
    "Trousers": "m_trousers", "Knee Trousers": "m_knee_trousers", "Skirt": "m_skirt",
    "Chain Hose": "m_chain_hose", "Plate Leggings": "m_plate_legs", "Shoes": "m_shoes",
    "Boots": "m_boots", "Helmet": "helm_helm", "Full Helmet": "helm_full",
    "Wings Helmet": "helm_wings", "Horned Helmet": "helm_horned", "Wizard Cap": "helm_wiz_cap",
    "Leather Shield": "shield_leather", "Blonde Shield": "shield_blonde",
    "Iron Shield": "shield_iron", "Cape": "cape",
    "Short Sword": "ss_short", "Long Sword": "ls_long", "Scimitar": "ls_scimitar",
    "Falchion": "ls_falchion", "Bastard Sword": "ls_bastard", "Claymore": "ls_claymore",
    "Flameberge": "ls_flameberge", "Giant Sword": "ls_giant",
    "Dark Knight Templar Sword": "ls_dk_templar", "Black Shadow Sword": "ls_black_shadow",
    "Demon Slayer": "ls_demon_slayer", "Light Axe": "a_light", "Tomahoc": "a_tomahoc",
    "Saxon Axe": "a_saxon", "Double Axe": "a_double", "War Axe": "a_war",
    "Battle Axe": "a_battle", "Golden Axe": "a_golden", "Battle Hammer": "h_battle",
    "Barbarian Hammer": "h_barbarian", "Short Bow": "b_short", "Composite Bow": "b_composite",
    "Dark Elf Bow": "b_dark_elf", "Magic Wand (MS30)": "s_ms30",
    "Wizard Magic Wand (MS10)": "s_wizard",
}
# How a file name abbreviates a word of a row name.
NAME_ABBREVIATIONS = {"helm": "helmet", "wiz": "wizard", "legs": "leggings", "dk": "dark knight"}
# Word of the name -> file stems to try after the kind prefix (or a whole file name).
FAMILY_MODELS = [
    ("Iferag", ["ice"]), ("Azzurian", ["fire", "flame"]), ("Abalrien", ["fire", "flame"]),
    ("Lizoga", ["lightning"]), ("Ensanguined", ["xelima"]), ("of Virtue", ["kloness"]),
    ("Sword of Stone", ["=ls_medusa"]), ("Dracoringer", ["=ls_storm_bringer"]),
]
MEANING_MODELS = {
    "Buckler": ("shield_targe", "a targe is the small round shield a buckler is"),
    "Scutum Shield": ("shield_scootem", "the file spells scutum as it sounds"),
    "Heater Shield": ("shield_kite", "the heater shield is the shortened kite shield"),
    "Knight Shield": ("shield_red_painted", "a knight's shield painted with his colours"),
    "Xiphos": ("ss_gladius", "the xiphos is the Greek short sword like the gladius"),
    "Spatha": ("ss_main_gauche", "the remaining short-sword model, for the longer spatha"),
    "Cutlass": ("ls_sabre", "a cutlass is a short sabre"),
    "Crusader Sword": ("ls_great", "the crusaders' two-handed great sword"),
    "Migatius Blade": ("ls_dark_executor", "a blade that strikes harder at night"),
    "Devala": ("ls_devastator", "the remaining named long-sword model"),
    "Estoc": ("f_esterk", "esterk is the estoc's other name"),
    "Penetrating Bow": ("b_direction", "a bow whose arrows fly straight through"),
    "Dark Mage Staff": ("s_dk", "the dark staff"),
    "Deranged Wand (MS0)": ("s_berzerk", "deranged, berserk"),
}


def parse_names(text):
    names = {}
    for entry in " ".join(text.split()).split(";"):
        row_id, name = entry.split(":", 1)
        names[int(row_id)] = name.strip()
    return names


def parse_color(text):
    return WHITE if text == "white" else int(text, 16)


def parse_needs(text):
    needs = {"dex": 0, "vit": 0, "int": 0, "mag": 0, "chr": 0}
    if text != "-":
        stat, amount = text.split()
        needs[stat.lower()] = int(amount)
    return needs


def parse_given_armor():
    rows = {}
    for line in GIVEN_ARMOR.strip().splitlines():
        (row_id, needs, weight, endurance, price, level, defense, absorption, color, grade,
         model) = (part.strip() for part in line.split("|"))
        row = parse_needs(needs)
        row.update(weight=int(weight), maxEndurance=int(endurance), price=int(price),
                   minLevel=int(level), defense=int(defense), absorption=int(absorption),
                   magicAbsorption=0, color=parse_color(color), grade=int(grade),
                   modelId=int(model))
        rows[int(row_id)] = row
    return rows


def empty_armor_row():
    row = parse_needs("-")
    row.update(weight=0, maxEndurance=0, price=0, minLevel=0, defense=0, absorption=0,
               magicAbsorption=0, color=WHITE, grade=0, modelId=0)
    return row


def parse_dice(text):
    count, sides = text.split("d")
    return int(count), int(sides)


def parse_given_weapons():
    rows = {}
    for line in GIVEN_WEAPONS.strip().splitlines():
        (row_id, hands, speed, weight, intelligence, endurance, price, level, hit, small, large,
         bonus, reach, color, grade, model) = (part.strip() for part in line.split("|"))
        small_count, small_sides = parse_dice(small)
        large_count, large_sides = parse_dice(large)
        rows[int(row_id)] = dict(
            hands=int(hands), speed=int(speed), weight=int(weight), int=int(intelligence),
            maxEndurance=int(endurance), price=int(price), minLevel=int(level),
            hitRatio=int(hit), smallCount=small_count, smallSides=small_sides,
            largeCount=large_count, largeSides=large_sides, damageBonus=int(bonus),
            range=int(reach), color=parse_color(color), grade=int(grade), modelId=int(model))
    return rows


def parse_armor_cells():
    cells = {}
    for entry in " ".join(ARMOR_ICON_CELLS.split()).split(";"):
        row_id, pair = entry.split(":")
        male, female = pair.split("/")
        cells[int(row_id)] = (int(male), int(female))
    return cells


def parse_weapon_cells():
    cells = {}
    for first, text in WEAPON_ICON_CELLS.items():
        for offset, cell in enumerate(text.split(",")):
            cells[first + offset] = int(cell)
    return cells


def read_model_table():
    """File stem (without ".tle") -> model id, from the model table's source."""
    text = (ROOT / "src/models/model_table.cpp").read_text()
    models = {}
    for stem, model_id in re.findall(r'\{"([a-z0-9_]+)\.tle", nullptr\},\s*// (\d+)', text):
        models[stem] = int(model_id)
    return models


def ceil_div(value, divisor):
    return -(-value // divisor)


def has_word(name, word):
    return re.search(r"(^|\s)" + re.escape(word) + r"($|\s)", name) is not None


class Table:
    """One of the two tables: rows by id, and a note per row of where it came from."""

    def __init__(self, kind, groups, names, given, cells):
        self.kind = kind
        self.groups = groups
        self.names = names
        self.given = given
        self.cells = cells
        self.rows = {}
        self.notes = {}
        self.models = read_model_table()
        ids = [i for _, first, last, _, _ in groups for i in range(first, last + 1)]
        if sorted(ids) != sorted(names) or sorted(ids) != sorted(cells):
            sys.exit("%s: names, icon cells and groups disagree on the ids" % kind)

    def group_of(self, row_id):
        for group in self.groups:
            if group[1] <= row_id <= group[2]:
                return group
        sys.exit("%s: no group for %d" % (self.kind, row_id))

    def resolve(self, row_id):
        if row_id not in self.rows:
            self.fill(row_id)
        return self.rows[row_id]

    def copy_source(self, row_id):
        _, first, last, _, _ = self.group_of(row_id)
        candidates = [i for i in range(first, last + 1)
                      if i in self.given and self.names[i] and not re.search(r"\+\d+$",
                                                                             self.names[i])]
        return min(candidates, key=lambda i: (abs(i - row_id), i))

    def apply_family(self, row_id, row, is_weapon):
        """Step 4 on a copied row; returns the family word that matched, if any."""
        name = self.names[row_id]
        for stat in ("dex", "vit", "int", "mag", "chr"):
            if stat in row:
                row[stat] = 0
        row["minLevel"] = 0
        row["color"] = WHITE
        if is_weapon:
            row["range"] = 10 if self.group_of(row_id)[0] == "bows" else 1
        mind = "int" if is_weapon else "mag"
        if "Dark Knight" in name:
            row.update(minLevel=180, maxEndurance=30000, color=0x1A0066FF, grade=9)
            return "Dark Knight"
        if "Dark Mage" in name:
            row.update(minLevel=180, maxEndurance=30000, color=0x808080FF, grade=9)
            row[mind] = 150
            return "Dark Mage"
        if has_word(name, "Knight"):
            row.update(minLevel=80, color=0xFFF0ABFF, grade=3)
            return "Knight"
        if has_word(name, "Wizard"):
            row.update(minLevel=80)
            row[mind] = 100
            return "Wizard"
        for word in PROPER_NAMES:
            if has_word(name, word) or (" " in word and word in name):
                row["grade"] = 9
                return word
        return None

    def model_of(self, row_id):
        """Step 5: the model id of a row that is not given, and why."""
        name = self.names[row_id]
        prefix = self.group_of(row_id)[4]
        if name in BODICE_MODELS:
            return BODICE_MODELS[name], "model %d, drawn male with Tunic's" % BODICE_MODELS[name]
        same = sorted(i for i, c in self.cells.items() if c == self.cells[row_id] and i != row_id)
        given = [i for i in same if i in self.given]
        if given:
            return self.given[given[0]]["modelId"], "model by icon of %d" % given[0]
        if same and same[0] < row_id:
            return self.resolve(same[0])["modelId"], "model by icon of %d" % same[0]
        if name in NAMED_MODELS:
            stem = NAMED_MODELS[name]
            self.check_named(name, stem, prefix)
            return self.models[stem], "model by name: %s" % stem
        for word, stems in FAMILY_MODELS:
            if word in name:
                for stem in stems:
                    stem = stem[1:] if stem.startswith("=") else prefix + stem
                    if stem in self.models:
                        return self.models[stem], "model by family (%s): %s" % (word, stem)
                sys.exit("%s: no model for the %s family" % (name, word))
        if name in MEANING_MODELS:
            stem, reason = MEANING_MODELS[name]
            if not stem.startswith(prefix) or stem not in self.models:
                sys.exit("%s: %s is no model of its kind" % (name, stem))
            return self.models[stem], "model by meaning: %s, %s" % (stem, reason)
        sys.exit("%s %d: no rule gives a model" % (self.kind, row_id))

    def check_named(self, name, stem, prefix):
        if not stem.startswith(prefix) or stem not in self.models:
            sys.exit("%s: %s is no model of its kind" % (name, stem))
        lower = name.lower()
        for token in stem[len(prefix):].split("_") if prefix else stem.split("_"):
            if token not in lower and NAME_ABBREVIATIONS.get(token, "?") not in lower:
                sys.exit("%s is not named after %s" % (stem, name))

    def finish(self):
        for _, first, last, _, _ in self.groups:
            for row_id in range(first, last + 1):
                self.resolve(row_id)
        for row_id in sorted(self.rows):
            if "modelId" not in self.rows[row_id]:
                model, note = self.model_of(row_id)
                self.rows[row_id]["modelId"] = model
                self.notes[row_id] += "; " + note


class ArmorTable(Table):
    def __init__(self):
        given = parse_given_armor()
        super().__init__("armour", ARMOR_GROUPS, parse_names(ARMOR_NAMES), given,
                         parse_armor_cells())
        for row_id in EMPTY_ARMOR:
            self.given[row_id] = empty_armor_row()

    def fill(self, row_id):
        if row_id in self.given:
            self.rows[row_id] = dict(self.given[row_id])
            self.notes[row_id] = "given"
            return
        if row_id in LEG_AND_FEET_SOURCES:
            source = LEG_AND_FEET_SOURCES[row_id]
            divisor = 2 if self.group_of(row_id)[0] == "legs" else 5
            row = dict(self.resolve(source))
            for column in SCALED_ARMOR_COLUMNS:
                row[column] = ceil_div(row[column], divisor)
            note = "copy of %d %s x 1/%d" % (source, self.names[source], divisor)
        else:
            source = self.copy_source(row_id)
            row = dict(self.resolve(source))
            note = "copy of %d %s" % (source, self.names[source])
        row.pop("modelId", None)
        family = self.apply_family(row_id, row, False)
        row["magicAbsorption"] = 0
        self.rows[row_id] = row
        self.notes[row_id] = note + ("; family word %s" % family if family else "")


class WeaponTable(Table):
    def __init__(self):
        super().__init__("weapon", WEAPON_GROUPS, parse_names(WEAPON_NAMES),
                         parse_given_weapons(), parse_weapon_cells())

    def variant_base(self, row_id):
        """(base id, kind, n) when the row is a variant of another row of its group."""
        name = self.names[row_id]
        _, first, last, _, _ = self.group_of(row_id)
        by_name = {self.names[i]: i for i in range(first, last + 1)}
        plus = re.fullmatch(r"(.*)\+(\d+)", name)
        if plus and plus.group(1) in by_name:
            return by_name[plus.group(1)], "+", int(plus.group(2))
        spell = re.fullmatch(r"(.*) \(MS(\d+)\)", name)
        if spell and int(spell.group(2)) > 0 and spell.group(1) + " (MS0)" in by_name:
            return by_name[spell.group(1) + " (MS0)"], "MS", int(spell.group(2))
        return None

    def fill(self, row_id):
        if row_id in self.given:
            self.rows[row_id] = dict(self.given[row_id])
            self.notes[row_id] = "given"
        else:
            self.rows[row_id], self.notes[row_id] = self.derive(row_id)

    def derive(self, row_id):
        """Steps 1-4 for a row: its values (without modelId) and where they came from."""
        group = self.group_of(row_id)[0]
        variant = self.variant_base(row_id)
        if variant:
            base_id, kind, n = variant
            row = dict(self.resolve(base_id))
            if kind == "+":
                row["price"] *= 1 + 3 * n
                row["minLevel"] += 10 * n
                row["damageBonus"] += n
            else:
                row["price"] = ceil_div(row["price"] * (10 + n), 10)
            note = "variant of %d %s" % (base_id, self.names[base_id])
        else:
            source = self.copy_source(row_id)
            row = dict(self.resolve(source))
            family = self.apply_family(row_id, row, True)
            note = "copy of %d %s" % (source, self.names[source])
            note += "; family word %s" % family if family else ""
        row.pop("modelId", None)
        row.update(GIVEN_WEAPON_VALUES.get(row_id, {}))
        row.update(WEAPON_REGULARITIES.get(group, {}))
        if row_id in GIVEN_WEAPON_VALUES:
            note += "; given " + ", ".join(sorted(GIVEN_WEAPON_VALUES[row_id]))
        return row, note

    def check_given(self):
        """The given rows follow the variant rule and the regularities themselves."""
        for row_id, row in self.given.items():
            for column, value in WEAPON_REGULARITIES.get(self.group_of(row_id)[0], {}).items():
                if row[column] != value:
                    sys.exit("weapon %d breaks the regularity of %s" % (row_id, column))
            if self.variant_base(row_id):
                derived, _ = self.derive(row_id)
                derived["modelId"] = row["modelId"]
                if derived != row:
                    sys.exit("weapon %d does not follow the variant rule" % row_id)


def comment_block(text):
    return "\n".join(("// " + line).rstrip() for line in text.splitlines())


def meaning_list():
    lines = ["Matches by meaning:"]
    for name, (stem, reason) in MEANING_MODELS.items():
        lines.append("  %s -> %s (%s)" % (name, stem, reason))
    return "\n".join(lines)


ARMOR_COLUMNS = ["dex", "vit", "int", "mag", "chr", "weight", "maxEndurance", "price",
                 "minLevel", "defense", "absorption", "magicAbsorption", "color", "grade",
                 "name", "modelId"]
WEAPON_COLUMNS = ["hands", "speed", "weight", "int", "maxEndurance", "price", "minLevel",
                  "hitRatio", "smallCount", "smallSides", "largeCount", "largeSides",
                  "damageBonus", "range", "color", "grade", "name", "modelId"]


def row_text(table, row_id, columns):
    values = []
    for column in columns:
        if column == "name":
            values.append(cpp_string(table.names[row_id]))
        elif column == "color":
            values.append("0x%08XU" % table.rows[row_id][column])
        else:
            values.append(str(table.rows[row_id][column]))
    note = textwrap.wrap("%d: %s" % (row_id, table.notes[row_id]), 92)
    return ["    // " + line for line in note] + ["    {%s}," % ", ".join(values)]


def source(table, header, preamble, row_type, columns):
    out = [banner("armor_weapon_tables.py"), '#include "%s"\n' % header, preamble]
    for _, first, last, array, _ in table.groups:
        out.append("\nconstexpr std::array<%s, %d> %s = {{" % (row_type, last - first + 1, array))
        for row_id in range(first, last + 1):
            out.extend(row_text(table, row_id, columns))
        out.append("}};")
    return "\n".join(out) + "\n"


def armor_source(table):
    preamble = "\n".join([
        comment_block(RULE), "//", comment_block(meaning_list()), "//",
        "// dexRequired, vitRequired, intRequired, magRequired, chrRequired, weight,",
        "// maxEndurance, price, minLevel, defense, absorption, magicAbsorption, color,",
        "// grade, name, modelId"])
    return source(table, "world/armor_info.h", preamble, "ArmorInfo", ARMOR_COLUMNS)


def weapon_source(table):
    preamble = "\n".join([
        "// The rows follow the rule written above the armour tables.", "//",
        "// hands, speed, weight, intRequired, maxEndurance, price, minLevel, hitRatio,",
        "// smallDiceCount, smallDiceSides, largeDiceCount, largeDiceSides, damageBonus,",
        "// range, color, grade, name, modelId"])
    return source(table, "world/weapon_info.h", preamble, "WeaponInfo", WEAPON_COLUMNS)


def main():
    armor = ArmorTable()
    armor.finish()
    weapons = WeaponTable()
    weapons.check_given()
    weapons.finish()
    write_outputs({
        "src/world/armor_info_table.cpp": armor_source(armor),
        "src/world/weapon_info_table.cpp": weapon_source(weapons),
    })


main()
