#!/usr/bin/env python3
"""Writes src/world/recipe_tables.cpp: the manufacturing and alchemy recipes.

A manufacturing row is its recipe id, the product ("item", "armour" or
"weapon" and its id), the manufacturing skill it needs and its ingredients,
each an item id and "x" its amount; an alchemy row is the same with the
product's item id alone. The ids run from 0 in order, so a recipe's id is its
index in the table. Up to six ingredients, none named twice; the output lists
the filled slots only, so the slots after them are item 0, amount 0.
"""

import sys

from table_output import banner, write_outputs

INGREDIENT_SLOTS = 6

PRODUCT_KINDS = {"item": "Item", "armour": "Armor", "weapon": "Weapon"}

MANU_RECIPES = """
0 | item 108 | 20 | 103 x5
1 | item 107 | 20 | 105 x6
2 | weapon 2 | 20 | 107 x1, 108 x1
3 | weapon 4 | 21 | 107 x1, 108 x2
4 | weapon 6 | 22 | 107 x1, 108 x2
5 | weapon 8 | 23 | 107 x2, 108 x1
6 | weapon 3002 | 23 | 107 x2
7 | weapon 1001 | 24 | 107 x3
8 | item 111 | 25 | 104 x8
9 | weapon 1004 | 25 | 107 x4
10 | weapon 2001 | 25 | 107 x3
11 | weapon 1007 | 26 | 107 x4
12 | weapon 3005 | 26 | 107 x2, 108 x1
13 | item 110 | 30 | 102 x10
14 | item 113 | 30 | 115 x5, 111 x1, 110 x1
15 | weapon 3 | 30 | 107 x1, 108 x1, 113 x1
16 | weapon 2004 | 30 | 107 x4
17 | weapon 1010 | 30 | 107 x4
18 | weapon 5 | 31 | 107 x1, 108 x2, 113 x1
19 | weapon 7 | 32 | 107 x1, 108 x2, 113 x1
20 | weapon 9 | 33 | 107 x2, 108 x1, 113 x1
21 | weapon 1013 | 35 | 107 x5
22 | weapon 1002 | 35 | 107 x3, 113 x1
23 | weapon 2002 | 35 | 107 x3, 113 x1
24 | weapon 3008 | 35 | 107 x3, 108 x2
25 | weapon 1005 | 36 | 107 x4, 113 x1
26 | weapon 3003 | 36 | 107 x2, 113 x1
27 | weapon 1008 | 37 | 107 x4, 113 x1
28 | weapon 3006 | 37 | 107 x2, 108 x1, 113 x1
29 | weapon 3009 | 38 | 107 x3, 108 x2, 113 x1
30 | weapon 1011 | 40 | 107 x4, 113 x1
31 | weapon 2005 | 40 | 107 x4, 113 x1
32 | weapon 1016 | 40 | 107 x6
33 | weapon 3011 | 45 | 107 x8, 108 x2, 111 x1
34 | weapon 1014 | 45 | 107 x5, 113 x1
35 | weapon 2003 | 45 | 107 x3, 113 x2
36 | weapon 1003 | 45 | 107 x3, 113 x2
37 | weapon 1006 | 46 | 107 x4, 113 x2
38 | weapon 3004 | 46 | 107 x2, 113 x2
39 | weapon 1009 | 47 | 107 x4, 113 x2
40 | weapon 3007 | 47 | 107 x2, 108 x1, 113 x2
41 | weapon 3010 | 48 | 107 x3, 108 x2, 113 x2
42 | armour 4004 | 50 | 107 x12
43 | weapon 1019 | 50 | 107 x8
44 | weapon 1017 | 50 | 107 x6, 113 x1
45 | weapon 1012 | 50 | 107 x4, 113 x2
46 | weapon 2006 | 50 | 107 x4, 113 x2
47 | weapon 3014 | 55 | 107 x8, 111 x2
48 | weapon 3012 | 55 | 107 x8, 108 x2, 111 x1, 113 x1
49 | weapon 1015 | 55 | 107 x5, 113 x2
50 | armour 4005 | 60 | 107 x6, 111 x2, 110 x1
51 | weapon 1022 | 60 | 107 x8, 111 x3
52 | weapon 1020 | 60 | 107 x8, 113 x1
53 | weapon 1018 | 60 | 107 x6, 113 x2
54 | armour 9 | 60 | 107 x15, 111 x2
55 | weapon 3015 | 65 | 107 x8, 111 x2, 113 x1
56 | weapon 3013 | 65 | 107 x8, 108 x2, 111 x1, 113 x2
57 | weapon 1027 | 70 | 107 x10, 111 x4, 110 x2
58 | weapon 1023 | 70 | 107 x8, 111 x3, 113 x1
59 | armour 4006 | 70 | 107 x18
60 | armour 1003 | 70 | 107 x8, 111 x4
61 | armour 2004 | 75 | 107 x12, 108 x6, 111 x2
62 | armour 4007 | 80 | 107 x10, 111 x4, 110 x2
63 | armour 10 | 80 | 107 x20, 111 x8, 113 x2
64 | armour 3001 | 80 | 107 x4, 111 x8
65 | weapon 1028 | 85 | 107 x10, 111 x4, 110 x2, 113 x2
66 | weapon 1021 | 85 | 107 x8, 113 x2
67 | armour 2005 | 85 | 107 x10, 111 x14, 113 x3
68 | armour 4008 | 90 | 107 x10, 111 x4, 110 x8
69 | armour 3002 | 90 | 107 x8, 111 x16, 113 x1
70 | armour 11 | 90 | 107 x20, 111 x18, 113 x4
71 | armour 1004 | 90 | 107 x8, 110 x12, 113 x6
72 | armour 1005 | 90 | 107 x8, 110 x12, 113 x6
73 | weapon 1024 | 91 | 107 x8, 111 x3, 113 x2
74 | weapon 3018 | 92 | 107 x15, 111 x18, 113 x2
75 | weapon 3016 | 93 | 107 x8, 111 x2, 113 x2
76 | armour 3003 | 95 | 107 x5, 110 x18, 113 x6
77 | armour 2006 | 95 | 107 x9, 110 x16, 113 x6
78 | armour 12 | 95 | 107 x7, 110 x25, 113 x15
79 | weapon 1029 | 97 | 107 x10, 111 x4, 110 x2, 113 x5
80 | weapon 3019 | 98 | 107 x15, 111 x18, 113 x4
81 | armour 4009 | 100 | 107 x10, 111 x20, 113 x9
82 | weapon 3020 | 100 | 107 x15, 111 x18, 113 x12
"""

ALCHEMY_RECIPES = """
0 | 3 | 20 | 84 x1, 55 x1, 54 x1
1 | 5 | 20 | 84 x1, 56 x1, 52 x1
2 | 7 | 20 | 84 x1, 174 x1, 51 x1
3 | 4 | 41 | 84 x2, 68 x1, 72 x1
4 | 6 | 42 | 84 x2, 69 x1, 71 x1
5 | 8 | 43 | 84 x5, 175 x1, 53 x1
6 | 195 | 45 | 84 x1, 57 x1
7 | 94 | 50 | 84 x5, 83 x1, 85 x5, 59 x5, 88 x6
8 | 170 | 58 | 84 x5, 87 x5, 70 x3, 76 x2
9 | 97 | 60 | 84 x5, 63 x1, 86 x1, 158 x1
10 | 91 | 65 | 84 x5, 64 x2, 73 x1, 155 x1
11 | 92 | 70 | 84 x5, 67 x1, 66 x1, 152 x1, 74 x1
12 | 114 | 72 | 84 x10, 57 x1, 153 x1, 78 x1
13 | 112 | 74 | 84 x10, 58 x3, 156 x1, 77 x1, 65 x4
14 | 109 | 76 | 84 x10, 60 x4, 154 x2, 74 x1, 62 x3
15 | 171 | 78 | 84 x5, 63 x10, 62 x2, 76 x5, 75 x2, 182 x1
16 | 166 | 80 | 165 x1, 84 x2, 81 x4
17 | 93 | 82 | 84 x10, 61 x1, 87 x1, 157 x1, 76 x1
18 | 9 | 85 | 84 x20, 179 x2, 180 x2, 181 x4
19 | 162 | 86 | 84 x10, 79 x2, 81 x1, 82 x4, 80 x2
20 | 95 | 92 | 84 x10, 173 x1, 177 x1, 155 x4, 76 x2, 88 x5
21 | 172 | 96 | 84 x5, 63 x5, 65 x3, 157 x10, 178 x2
22 | 122 | 100 | 99 x1, 169 x1, 144 x1, 147 x1, 145 x1, 146 x1
23 | 123 | 100 | 101 x1, 169 x1, 148 x1, 151 x1, 149 x1, 150 x1
"""


def ingredients(text, where):
    slots = []
    for part in text.split(","):
        item_id, amount = part.strip().split(" x")
        if int(item_id) <= 0 or int(amount) <= 0:
            sys.exit("%s: ingredient %s is not an item id with a positive amount" % (where, part))
        if any(int(item_id) == known for known, _ in slots):
            sys.exit("%s names item %s twice" % (where, item_id))
        slots.append((int(item_id), int(amount)))
    if len(slots) > INGREDIENT_SLOTS:
        sys.exit("%s has more than %d ingredients" % (where, INGREDIENT_SLOTS))
    return slots


def rows(text, name):
    table = []
    for line in text.strip().splitlines():
        recipe_id, product, skill, parts = (part.strip() for part in line.split("|"))
        if int(recipe_id) != len(table):
            sys.exit("%s recipe %s is out of order" % (name, recipe_id))
        if not 0 <= int(skill) <= 100:
            sys.exit("%s recipe %s needs skill %s, outside 0..100" % (name, recipe_id, skill))
        where = "%s recipe %s" % (name, recipe_id)
        table.append((product.split(), int(skill), ingredients(parts, where)))
    return table


def ingredient_text(slots):
    return "{{" + ", ".join("{%d, %d}" % slot for slot in slots) + "}}"


def product_id(text):
    if not 0 < int(text) <= 0xFFFF:
        sys.exit("product id %s does not fit the table's 16 bits" % text)
    return int(text)


def manu_row(product, skill, slots):
    kind, product_text = product
    if kind not in PRODUCT_KINDS:
        sys.exit("unknown product kind " + kind)
    return "{ProductKind::%s, %d, %d, %s}" % (PRODUCT_KINDS[kind], product_id(product_text),
                                             skill, ingredient_text(slots))


def alchemy_row(product, skill, slots):
    (product_text,) = product
    return "{%d, %d, %s}" % (product_id(product_text), skill, ingredient_text(slots))


def table_lines(row_type, count, array, table, row_text):
    lines = ["constexpr std::array<%s, %s> %s = {{" % (row_type, count, array)]
    for recipe_id, (product, skill, slots) in enumerate(table):
        lines.append("    %s,  // %d" % (row_text(product, skill, slots), recipe_id))
    lines.append("}};")
    return lines


def source():
    manu = rows(MANU_RECIPES, "manufacturing")
    alchemy = rows(ALCHEMY_RECIPES, "alchemy")
    if len(manu) != 83 or len(alchemy) != 24:
        sys.exit("expected 83 manufacturing and 24 alchemy recipes")
    lines = [banner("recipe_tables.py"), '#include "world/recipe_tables.h"\n',
             "// productKind, productId, requiredSkill, ingredients as (item id, amount);",
             "// the slots after the listed ones are empty: item 0, amount 0."]
    lines += table_lines("ManuRecipe", "kManuRecipeCount", "manuRecipeTable", manu, manu_row)
    lines += ["", "// productItemId, requiredSkill, ingredients as above"]
    lines += table_lines("AlchemyRecipe", "kAlchemyRecipeCount", "alchemyRecipeTable", alchemy,
                         alchemy_row)
    return "\n".join(lines) + "\n"


write_outputs({"src/world/recipe_tables.cpp": source()})
