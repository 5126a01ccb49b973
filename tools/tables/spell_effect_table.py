#!/usr/bin/env python3
"""Writes src/scene/spell_effect_table.cpp: the effect each spell id builds.

Each row below is: spell id | spell name | class built | the constructor's
arguments after the timer, in the constructor's order. In the arguments,
"terrain", "camera", "from" and "to" are the factory's own; "none" passes no
terrain (the effect then stands at the given point itself). Colours are
red, green, blue (and alpha where four are given) in 0..1 and are written
as Vec3d for the spirals and glitters. The six area spells and the spare
ids have no row: the factory handles them itself.
"""

from table_output import banner, write_outputs

ROWS = """
1 | Magic Shot | MagicMissileEffect | terrain, from, to, true, 1.0
2 | Heal | HealEffect | none, to, 286, 3, 2.0, 1.5, 500.0, 0.4, Vec3d(1.0, 0.93, 0.08), 0.33333, 1, 1, 0.00001
3 | Create Food | CreateFoodEffect | terrain, to, 1.0, 0.25, Vec3d(0.8, 0.8, 0.0), Vec3d(1.0, 1.0, 0.5), 0.0
13 | Recall | RecallEffect | terrain, to, 1.0, 0.5, Vec3d(1.0, 1.0, 0.6), Vec3d(1.0, 1.0, 2.0), 0.0
14 | Stamina Drain | StaminaDrainEffect | none, to, 286, 3, 2.0, 1.5, 500.0, 0.5, Vec3d(0.0, 0.4, 0.0), 0.33333, 1, 1, 0.00001
15 | Energy Shot | EnergyBoltEffect | terrain, from, to, true, 1.2
16 | Fireworks | CelebratingLightEffect | terrain, camera, to
17 | Magic Shield | DefenseShieldCastEffect | terrain, camera, to, 0.6
18 | Magic Light | MagicLightEffect | terrain, to, 1.0, 0.25, Vec3d(5.0, 5.0, 5.0), Vec3d(0.8, 0.8, 0.2), 1.5
25 | Stamina Recovery | StaminaRecoveryEffect | none, to, 286, 3, 2.0, 1.5, 500.0, 0.4, Vec3d(0.0, 0.6, 0.0), 0.33333, 1, 1, 0.00001
26 | Arrow Shield | ProtectionFromArrowCastEffect | 1.0, 278, 30.0, 4, 4, none, to, 0.2, 0.0f, 2.5f, 0.1, 0.5, 0.7, 0.6f, 1.0f, 0.6f, 0.5f
27 | Fireball | FireballEffect | terrain, from, to, 0.2, 1.0, 0
28 | Hold | HoldPersonEffect | none, to, 286, 3, 2.0, 1.7, 300.0, 0.6, Vec3d(0.234, 0.374, 0.722), 0.33333, 1, 1, 0.00001
29 | Possession | PossessionEffect | terrain, to, 1.0, 0.4, Vec3d(0.0, 0.0, 0.6), Vec3d(1.0, 1.0, 0.5), 0.0
30 | Great Heal | GreatHealEffect | none, to, 286, 3, 2.0, 1.3, 500.0, 0.6, Vec3d(1.0, 0.93, 0.08), 0.33333, 1, 1, 0.00001
31 | Poison | PoisonEffect | terrain, to, 1.0, 0.4, Vec3d(0.5, 0.9, 0.0), Vec3d(1.0, 1.0, 2.0), 0.0
32 | Great Stamina Recovery | GreatStaminaRecoveryEffect | none, to, 286, 3, 2.0, 1.3, 500.0, 0.6, Vec3d(0.0, 0.6, 0.0), 0.33333, 1, 1, 0.00001
37 | Invisibility | InvisibilityEffect | terrain, to, 2.0, 0.4, Vec3d(0.4, 0.0, 0.8), Vec3d(1.0, 1.0, 2.0), 0.0
38 | Detect Invisibility | DetectInvisibilityEffect | terrain, to, 1.0, 0.4, Vec3d(0.8, 0.6, 1.0), Vec3d(1.0, 1.0, 2.0), 0.0
39 | Magic Barrier | ProtectionFromMagicCastEffect | 1.0, 278, 30.0, 4, 4, none, to, 0.2, 0.0f, 2.5f, 0.1, 0.5, 0.7, 1.0f, 1.0f, 1.0f, 0.8f
40 | Tremor | TremorEffect | terrain, camera, to, 0.4, 0.1, 1.0, 3.0, 6, 0.3, true
41 | Fire Attack | FireStrikeEffect | terrain, from, to, 0.2, 1.5, 2
42 | Cure | CureEffect | terrain, to, 1.0, 0.4, Vec3d(1.0, 1.0, 0.6), Vec3d(1.0, 1.0, 2.0), 0.0
43 | Paralyze | ParalyzeEffect | none, to, 286, 3, 2.0, 1.3, 300.0, 0.6, Vec3d(0.234, 0.374, 0.722), 0.33333, 1, 1, 0.00001
44 | Summon | SummonCreatureEffect | terrain, to, 2.0, 0.4, Vec3d(0.5, 0.0, 1.0), Vec3d(1.0, 1.0, 2.0), 0.0
45 | Lightning Shot | LightningArrowEffect | terrain, from, to, true, 1.5
49 | Confuse Language | ConfuseLanguageEffect | terrain, to, 1.0, 0.4, Vec3d(0.8, 0.4, 0.0), Vec3d(1.0, 1.0, 2.0), 0.0
51 | Multi Energy Bolt | TripleEnergyBoltEffect | terrain, from, to
52 | Great Magic Shield | GreatDefenseShieldCastEffect | terrain, camera, to, 0.9
53 | Lightning | LightningEffect | terrain, camera, to, 1.0
56 | Frost | ChillWindEffect | terrain, to, 0.5, 2.0, 1.2, 4
61 | Mass Poison | MassPoisonEffect | terrain, to, 1.0, 2.0, Vec3d(0.5, 0.9, 0.0), Vec3d(1.0, 1.0, 2.0), 0.0
62 | Mass Lightning Shot | MassLightningArrowEffect | terrain, from, to
65 | Lightning Bolt | LightningBoltEffect | terrain, camera, from, to, 1, 0.5
66 | Berzerk | BerzerkGroundEffect | 1.0, 281, 0.001, 1, 1, none, to, 0.05, 1.5f, 2.0f, 1.0, 0.1, 0.9, 1.0f, 1.0f, 1.0f, 0.7f, 90.0, 0.0
67 | Ice Attack | IceStrikeEffect | terrain, camera, to, 0.35, 3.0, 0.35, 15
73 | Energy Blast | EnergyStrikeEffect | terrain, from, to
74 | Fire Blast | MassFireStrikeEffect | terrain, from, to, 0.2, 2.0, 4
75 | Confusion | ConfusionEffect | terrain, to, 1.0, 0.6, Vec3d(0.6, 0.6, 0.0), Vec3d(1.0, 1.0, 2.0), 0.0
76 | Mass Frost | MassChillWindEffect | terrain, to, 0.75, 2.0, 1.5, 5
77 | Earthworm Attack | EarthwormStrikeEffect | terrain, to
78 | Magic Aura | AbsoluteMagicProtectionCastEffect | terrain, to
79 | Armor Attack | ArmorBreakEffect | terrain, camera, to
85 | Blood Ring Blast | BloodyShockWaveEffect | terrain, from, to
87 | Lightning Blast | LightningStrikeEffect | terrain, camera, from, to, 3, 1.5
88 | Mass Confusion | MassConfusionEffect | terrain, to, 1.0, 1.2, Vec3d(0.6, 0.6, 0.0), Vec3d(1.0, 1.0, 2.0), 0.0
89 | Ice Blast | MassIceStrikeEffect | terrain, camera, to, 0.4, 3.0, 0.4, 25
90 | Illusion Movement | IllusionMovementEffect | none, to, 15
91 | Cancellation | CancellationEffect | 1.0, 282, 16.0, 8, 2, none, to, 0.05, 1.5f, 2.5f, 1.0, 0.1, 0.9, 1.0f, 1.0f, 1.0f, 1.0f
97 | Illusion | IllusionEffect | none, to, 15
98 | Meteor Attack | MeteorStrikeEffect | terrain, meteorStart(terrain, from, to), meteorEnd(terrain, to), 1.0, 4.0, 0
99 | Magic Blast | MassMagicMissileEffect | terrain, from, to, true, 5.0
100 | Inhibition Casting | InhibitionCastingEffect | terrain, to
109 | Mass Illusion | MassIllusionEffect | none, to, 40
110 | Snow Storm | BlizzardEffect | terrain, camera, blizzardFrom, blizzardTo, 1.0, 3.0, 0.45, 20
111 | Mass Illusion Movement | MassIllusionMovementEffect | none, to, 40
112 | Revive | ResurrectionEffect | none, camera, to
113 | Shock Wave | EarthShockWaveEffect | terrain, camera, from, to
"""

# The blizzard adjusts the points it is given: it gets copies.
COPIES = {110: "    Vec3d blizzardFrom = from;\n    Vec3d blizzardTo = to;\n"}


def rows():
    out = []
    for line in ROWS.strip().splitlines():
        spell_id, name, cls, args = [part.strip() for part in line.split("|")]
        args = ", ".join("nullptr" if a.strip() == "none" else a.strip()
                         for a in split_args(args))
        out.append((int(spell_id), name, cls, args))
    return out


def split_args(text):
    """Splits at the commas outside parentheses."""
    parts, depth, current = [], 0, ""
    for ch in text:
        if ch == "," and depth == 0:
            parts.append(current)
            current = ""
            continue
        depth += ch == "("
        depth -= ch == ")"
        current += ch
    parts.append(current)
    return parts


def main():
    table = rows()
    ids = [r[0] for r in table]
    assert len(table) == 58 and len(set(ids)) == 58, "58 distinct spells"
    lines = [banner("spell_effect_table.py"),
             '#include "scene/spell_effect_factory.h"\n',
             '#include "scene/spell_effect_classes.h"\n\n',
             "TimedEffect* makeSpellEffect(int32_t id, Terrain* terrain, Camera* camera, "
             "Timer* timer,\n"
             "                             const Vec3d& from, const Vec3d& to) {\n",
             "    switch (id) {\n"]
    for spell_id, name, cls, args in table:
        lines.append("    case %d: {  // %s\n" % (spell_id, name))
        lines.append(COPIES.get(spell_id, ""))
        lines.append("        return new %s(timer, %s);\n" % (cls, args))
        lines.append("    }\n")
    lines.append("    default:\n        return nullptr;\n    }\n}\n")
    text = "".join(lines).replace("\n    Vec3d blizzard", "\n        Vec3d blizzard")
    write_outputs({"src/scene/spell_effect_table.cpp": text})


if __name__ == "__main__":
    main()
