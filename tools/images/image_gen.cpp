// Generates the image packs from simple drawn art: every id of the image
// table gets a small picture of its kind (panels, buttons, icons, atlases,
// sprites, skins), each id and each atlas cell in a colour of its own.
//
// Usage: eq_image_gen <output pack> all|early <TrueType face for the title>
//   all:   every image in id order, no id field  (pack9 form)
//   early: the images of the first screens, each after its 16-bit id (pack7 form)

#include "canvas.h"
#include "core/binary_data.h"
#include "gfx/image_table.h"

#include <cmath>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Images the initial screen and its update prompt draw before pack9 is read.
constexpr int kEarlyIds[] = {295, 319, 332, 354, 427};

// Cell layout of the atlases.
constexpr int kItemColumns = 10;
constexpr int kItemRows = 29;
constexpr int kTerrainCells = 13;

const Rgba kGold{212, 170, 84, 255};
const Rgba kDarkGold{110, 78, 30, 255};

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}
bool contains(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}
uint8_t channelsOf(const std::string& file) {
    return contains(file, ".jpg") ? 3 : 4;
}

// A dialog background: a dark parchment-toned interior tinted per id inside a
// bevelled gold frame.
Canvas panel(int id, uint8_t channels) {
    const int size = 128;
    const Rgba tint = indexColor(id);
    Canvas c(size, size, channels, Rgba{0, 0, 0, 255});
    c.verticalGradient(0, 0, size, size, mix(Rgba{58, 44, 34, 255}, tint, 0.15),
                       mix(Rgba{24, 18, 14, 255}, tint, 0.1));
    c.noise(6, 6, size - 6, size - 6, 6, uint32_t(id));
    c.frame(0, 0, size, size, 6, kGold, kDarkGold);
    c.frame(9, 9, size - 9, size - 9, 1, kDarkGold, kGold);
    return c;
}

Canvas label() {
    Canvas c(128, 32, 4);
    c.verticalGradient(0, 0, 128, 32, Rgba{40, 34, 30, 210}, Rgba{16, 12, 10, 210});
    c.frame(0, 0, 128, 32, 2, Rgba{150, 124, 80, 230}, Rgba{70, 52, 30, 230});
    return c;
}

Canvas button() {
    Canvas c(128, 48, 4);
    c.verticalGradient(0, 0, 128, 48, Rgba{150, 58, 30, 255}, Rgba{84, 26, 12, 255});
    c.frame(0, 0, 128, 48, 4, Rgba{240, 190, 110, 255}, Rgba{60, 20, 8, 255});
    return c;
}

Canvas sliderThumb(uint8_t channels) {
    Canvas c(32, 32, channels, Rgba{30, 22, 16, 255});
    c.disc(16, 16, 13, kDarkGold);
    c.disc(15, 15, 10, kGold);
    c.disc(13, 13, 4, Rgba{255, 236, 180, 255});
    return c;
}

Canvas upArrow() {
    Canvas c(32, 32, 4);
    for (int y = 6; y < 26; ++y) {
        const int half = (y - 6) * 12 / 20;
        c.fillRect(16 - half, y, 16 + half + 1, y + 1, kGold);
    }
    return c;
}

// The intro backdrop: a dusk sky over dark hills with a glowing ember sun.
Canvas intro() {
    const int w = 512;
    const int h = 288;
    Canvas c(w, h, 4, Rgba{0, 0, 0, 255});
    c.verticalGradient(0, 0, w, h, Rgba{28, 20, 56, 255}, Rgba{214, 104, 48, 255});
    c.glow(360, 170, 90, Rgba{255, 200, 120, 255});
    c.disc(360, 170, 26, Rgba{255, 226, 160, 255});
    for (int x = 0; x < w; ++x) {
        const double far = 190 + 24 * std::sin(x * 0.017) + 12 * std::sin(x * 0.051 + 1.0);
        const double near = 230 + 18 * std::sin(x * 0.011 + 2.0) + 8 * std::sin(x * 0.07);
        c.fillRect(x, static_cast<int>(far), x + 1, h, Rgba{52, 30, 46, 255});
        c.fillRect(x, static_cast<int>(near), x + 1, h, Rgba{20, 12, 18, 255});
    }
    return c;
}

// The title: the word "Emberquill" in gold over a soft ember glow.
Canvas logo(const std::string& face) {
    Canvas c(512, 128, 4);
    c.glow(256, 64, 200, Rgba{255, 110, 30, 90});
    if (!c.text(face, "Emberquill", 70, 88, 64, Rgba{90, 40, 10, 255})) {
        std::cerr << "cannot draw the title with " << face << std::endl;
    }
    c.text(face, "Emberquill", 66, 84, 64, Rgba{250, 206, 110, 255});
    return c;
}

// An atlas of cols x rows cells, each a colour of its own with a small shape
// that varies too, so stepping from cell to cell shows at once.
Canvas atlas(int cols, int rows, int cell, uint8_t channels, int seed) {
    Canvas c(uint32_t(cols * cell), uint32_t(rows * cell), channels, Rgba{0, 0, 0, 255});
    for (int r = 0; r < rows; ++r) {
        for (int col = 0; col < cols; ++col) {
            const int index = r * cols + col;
            const Rgba base = indexColor(index + seed);
            const int x0 = col * cell;
            const int y0 = r * cell;
            c.fillRect(x0, y0, x0 + cell, y0 + cell, base);
            c.frame(x0, y0, x0 + cell, y0 + cell, 1, shade(base, 1.3), shade(base, 0.5));
            const double cx = x0 + cell / 2.0;
            const double cy = y0 + cell / 2.0;
            const Rgba mark = shade(base, 0.45);
            switch (index % 4) {
                case 0:
                    c.disc(cx, cy, cell * 0.22, mark);
                    break;
                case 1:
                    c.line(x0 + cell * 0.25, y0 + cell * 0.75, x0 + cell * 0.75, y0 + cell * 0.25,
                           2, mark);
                    break;
                case 2:
                    c.fillRect(x0 + cell / 3, y0 + cell / 3, x0 + 2 * cell / 3, y0 + 2 * cell / 3,
                               mark);
                    break;
                default:
                    c.line(x0 + cell * 0.25, cy, x0 + cell * 0.75, cy, 3, mark);
                    break;
            }
        }
    }
    return c;
}

Canvas terrain(uint8_t channels) {
    const int cell = 32;
    Canvas c(kTerrainCells * cell, kTerrainCells * cell, channels, Rgba{0, 0, 0, 255});
    for (int r = 0; r < kTerrainCells; ++r) {
        for (int col = 0; col < kTerrainCells; ++col) {
            const int index = r * kTerrainCells + col;
            c.fillRect(col * cell, r * cell, (col + 1) * cell, (r + 1) * cell,
                       indexColor(index + 7));
            c.noise(col * cell, r * cell, (col + 1) * cell, (r + 1) * cell, 10, uint32_t(index));
        }
    }
    return c;
}

// Tangent-space normals: a dome per cell whose height differs by cell.
Canvas terrainNormals(uint8_t channels) {
    const int cell = 32;
    Canvas c(kTerrainCells * cell, kTerrainCells * cell, channels, Rgba{0, 0, 0, 255});
    for (int r = 0; r < kTerrainCells; ++r) {
        for (int col = 0; col < kTerrainCells; ++col) {
            const double strength = 0.2 + 0.6 * ((r * kTerrainCells + col) % 5) / 4.0;
            for (int y = 0; y < cell; ++y) {
                for (int x = 0; x < cell; ++x) {
                    const double dx = (x + 0.5) / cell * 2 - 1;
                    const double dy = (y + 0.5) / cell * 2 - 1;
                    double nx = -dx * strength;
                    double ny = dy * strength;
                    double nz = 1.0;
                    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
                    nx /= len;
                    ny /= len;
                    nz /= len;
                    c.set(col * cell + x, r * cell + y,
                          Rgba{uint8_t(std::lround((nx * 0.5 + 0.5) * 255)),
                               uint8_t(std::lround((ny * 0.5 + 0.5) * 255)),
                               uint8_t(std::lround((nz * 0.5 + 0.5) * 255)), 255});
                }
            }
        }
    }
    return c;
}

// A spell icon: a framed square with a rune star in the spell's colour.
Canvas spellIcon(int id) {
    const Rgba tint = indexColor(id);
    Canvas c(64, 64, 3, Rgba{0, 0, 0, 255});
    c.verticalGradient(0, 0, 64, 64, shade(tint, 0.55), shade(tint, 0.2));
    c.glow(32, 32, 28, mix(tint, Rgba{255, 255, 255, 255}, 0.4));
    const int points = 3 + id % 5;
    for (int i = 0; i < points; ++i) {
        const double a = 2 * kPi * i / points - kPi / 2;
        c.line(32, 32, 32 + 20 * std::cos(a), 32 + 20 * std::sin(a), 3, Rgba{255, 244, 210, 255});
    }
    c.frame(0, 0, 64, 64, 3, kGold, kDarkGold);
    return c;
}

// A soft round glow on transparency, for particles and spell effects.
Canvas effect(int id, uint8_t channels) {
    const Rgba tint = indexColor(id);
    Canvas c(64, 64, channels, Rgba{0, 0, 0, 0});
    c.glow(32, 32, 31, tint);
    c.glow(32, 32, 14, mix(tint, Rgba{255, 255, 255, 255}, 0.6));
    return c;
}

// The images that effects step through, with exactly the cells their
// effects use (across x down). Any other effect image is a single glow.
struct EffectAtlas {
    int id;
    int cols;
    int rows;
};
constexpr EffectAtlas kEffectAtlases[] = {
    // ground layers: poison cloud, fire, spikes
    {331, 8, 4}, {318, 8, 4}, {334, 8, 4},
    // glows of weapons and armour
    {316, 4, 4}, {315, 4, 4}, {338, 4, 4}, {314, 4, 4}, {279, 8, 4}, {311, 8, 4},
    // storm blade and shock wave dirt and rocks
    {309, 2, 1},
    // ground images: cast-star arrow, arrow and magic shields, cancellation
    {313, 8, 4}, {278, 4, 4}, {282, 8, 2},
    // resurrection ring, glitter
    {317, 4, 4}, {333, 5, 2},
    // protection casts, illusions, armour break, celebrating light
    {293, 8, 4}, {326, 10, 4}, {335, 1, 16}, {277, 8, 4}, {330, 8, 4}, {284, 8, 4},
    // lightning, chill wind, icicles
    {336, 2, 2}, {290, 2, 2}, {321, 7, 1},
};

// One cell per atlas step on transparency, each distinct: a glow whose hue
// steps with the cell index, and the index itself as a row of dots (eight to
// a line) in the cell's top corner. A transparent margin keeps filtering
// from bleeding into the neighbours.
Canvas effectAtlas(int id, int cols, int rows, uint8_t channels) {
    const int cell = 32;
    Canvas c(uint32_t(cols * cell), uint32_t(rows * cell), channels, Rgba{0, 0, 0, 0});
    const int cells = cols * rows;
    const double hue0 = std::fmod(id * 0.6180339887, 1.0);
    for (int index = 0; index < cells; ++index) {
        const int x0 = (index % cols) * cell;
        const int y0 = (index / cols) * cell;
        const Rgba tint = hsv(hue0 + 0.7 * index / cells, 0.75, 1.0);
        c.glow(x0 + cell / 2.0, y0 + cell / 2.0 + 3, cell / 2.0 - 3, tint);
        c.glow(x0 + cell / 2.0, y0 + cell / 2.0 + 3, 7 + index % 4,
               mix(tint, Rgba{255, 255, 255, 255}, 0.6));
        for (int dot = 0; dot <= index; ++dot) {
            const int dx = x0 + 3 + (dot % 8) * 3;
            const int dy = y0 + 2 + (dot / 8) * 3;
            c.fillRect(dx, dy, dx + 2, dy + 2, Rgba{255, 255, 255, 255});
        }
    }
    return c;
}

const EffectAtlas* effectAtlasOf(int id) {
    for (const EffectAtlas& a : kEffectAtlases) {
        if (a.id == id) {
            return &a;
        }
    }
    return nullptr;
}

// Text roughly centred on x: the faces' advance is close to 0.6 of the size.
void centredText(Canvas& c, const std::string& face, const std::string& s, double x, int y,
                 int size, const Rgba& colour) {
    const int width = static_cast<int>(0.6 * size * static_cast<double>(s.size()));
    (void)c.text(face, s, static_cast<int>(x) - width / 2, y, size, colour);
}

// The heads-up display's buttons: a gold-rimmed disc in the id's colour
// with the button's word on it, so each reads at a glance in pictures.
Canvas uiButton(int id, const std::string& face) {
    struct Word {
        int id;
        const char* text;
    };
    static const Word kWords[] = {{339, "Bag"},   {346, "Char"}, {347, "Chat"}, {351, "Magic"},
                                  {352, "Skill"}, {353, "Sys"}};
    const Rgba tint = indexColor(id);
    Canvas c(64, 64, 4);
    c.disc(32, 32, 30, kDarkGold);
    c.disc(32, 32, 27, shade(tint, 0.6));
    c.disc(28, 28, 12, mix(tint, Rgba{255, 255, 255, 255}, 0.3));
    for (const Word& w : kWords) {
        if (w.id == id) {
            const int size = std::strlen(w.text) > 4 ? 13 : 16;
            centredText(c, face, w.text, 32, 38, size, Rgba{255, 250, 230, 255});
        }
    }
    return c;
}

// The level-up button: a wide gold plate.
Canvas levelUpButton(const std::string& face) {
    Canvas c(128, 64, 4);
    c.verticalGradient(0, 0, 128, 64, Rgba{250, 214, 110, 255}, Rgba{170, 110, 30, 255});
    c.frame(0, 0, 128, 64, 4, Rgba{255, 240, 190, 255}, kDarkGold);
    centredText(c, face, "LEVEL UP", 64, 40, 17, Rgba{90, 30, 0, 255});
    return c;
}

// The battle button's five states, each its own colour, word and mark:
// peace green, battle red, safe blue; the critical-ready twins glow.
Canvas battleState(int id, const std::string& face) {
    struct State {
        int id;
        Rgba colour;
        const char* text;
        bool glowing;
    };
    static const State kStates[] = {{343, Rgba{60, 150, 70, 255}, "Peace", false},
                                    {341, Rgba{170, 40, 30, 255}, "War", false},
                                    {342, Rgba{230, 70, 20, 255}, "War!", true},
                                    {344, Rgba{40, 80, 170, 255}, "Safe", false},
                                    {345, Rgba{60, 140, 230, 255}, "Safe!", true}};
    Canvas c(64, 96, 4);
    for (const State& s : kStates) {
        if (s.id != id) {
            continue;
        }
        c.verticalGradient(0, 0, 64, 96, shade(s.colour, 1.3), shade(s.colour, 0.6));
        c.frame(0, 0, 64, 96, 3, kGold, kDarkGold);
        if (s.glowing) {
            c.glow(32, 40, 26, Rgba{255, 240, 120, 230});
        }
        // Two crossed strokes in battle, one upright stroke otherwise.
        if (id == 341 || id == 342) {
            c.line(14, 18, 50, 62, 4, Rgba{230, 230, 230, 255});
            c.line(50, 18, 14, 62, 4, Rgba{230, 230, 230, 255});
        } else {
            c.line(32, 16, 32, 64, 5, Rgba{230, 230, 230, 255});
        }
        centredText(c, face, s.text, 32, 84, 14, Rgba{255, 255, 255, 255});
    }
    return c;
}

// The bottom bar: dark stone with a gold top edge.
Canvas uiBar() {
    Canvas c(256, 32, 4);
    c.verticalGradient(0, 0, 256, 32, Rgba{70, 56, 44, 235}, Rgba{28, 22, 18, 235});
    c.noise(0, 3, 256, 32, 6, 340);
    c.fillRect(0, 0, 256, 3, kGold);
    return c;
}

// The vital and experience fill: a light glassy bar that a widget colour
// tints; the empty back shows it grey.
Canvas uiFill() {
    Canvas c(256, 16, 4);
    c.verticalGradient(0, 0, 256, 8, Rgba{235, 235, 235, 255}, Rgba{190, 190, 190, 255});
    c.verticalGradient(0, 8, 256, 16, Rgba{160, 160, 160, 255}, Rgba{110, 110, 110, 255});
    return c;
}

// The vital bars' caps: gold ends over the 0.1 at the left and the 0.093 at
// the right that a fill never shows, clear between.
Canvas uiCaps() {
    Canvas c(256, 16, 4, Rgba{0, 0, 0, 0});
    c.fillRect(0, 0, 26, 16, kDarkGold);
    c.fillRect(2, 2, 24, 14, kGold);
    c.fillRect(232, 0, 256, 16, kDarkGold);
    c.fillRect(234, 2, 254, 14, kGold);
    c.frame(0, 0, 256, 16, 1, kGold, kDarkGold);
    return c;
}

// A light panel carrying captions at fractions of its size (y from the
// bottom, as dialogs place their children), in the dialogs' brown.
struct Caption {
    const char* text;
    double x;
    double y;
};

Canvas captionPanel(int id, uint8_t channels, const std::string& face,
                    const std::vector<Caption>& captions) {
    const int size = 512;
    Canvas c(size, size, channels, Rgba{0, 0, 0, 255});
    c.verticalGradient(0, 0, size, size, Rgba{236, 220, 178, 255}, Rgba{204, 182, 132, 255});
    c.noise(8, 8, size - 8, size - 8, 5, uint32_t(id));
    c.frame(0, 0, size, size, 8, kGold, kDarkGold);
    c.frame(12, 12, size - 12, size - 12, 1, kDarkGold, kGold);
    for (const Caption& caption : captions) {
        (void)c.text(face, caption.text, static_cast<int>(caption.x * size),
                     static_cast<int>((1.0 - caption.y) * size), 15, Rgba{56, 23, 0, 255});
    }
    return c;
}

// The character sheet: the ten rows' names left of their values, and the
// six stats' names left of their three two-line blocks.
Canvas characterPanel(int id, uint8_t channels, const std::string& face) {
    static const char* const kRows[] = {"Level",   "Experience", "Next Level", "Hit Points",
                                        "Mana",    "Stamina",    "Weight",     "Enemy Kills",
                                        "Damage",  "Defence"};
    static const double kRowBase[] = {0.695, 0.651, 0.609, 0.567, 0.521,
                                      0.476, 0.433, 0.389, 0.344, 0.301};
    std::vector<Caption> captions;
    for (size_t i = 0; i < 10; ++i) {
        captions.push_back({kRows[i], 0.09, kRowBase[i]});
    }
    const Caption stats[] = {{"Strength", 0.07, 0.213},     {"Dexterity", 0.07, 0.172},
                             {"Intelligence", 0.33, 0.213}, {"Magic", 0.37, 0.172},
                             {"Vitality", 0.63, 0.213},     {"Charisma", 0.63, 0.172}};
    captions.insert(captions.end(), std::begin(stats), std::end(stats));
    return captionPanel(id, channels, face, captions);
}

// The level-up sheet: the six stats' names, one a row.
Canvas levelUpPanel(int id, uint8_t channels, const std::string& face) {
    static const char* const kStats[] = {"Strength",     "Vitality", "Dexterity",
                                         "Intelligence", "Magic",    "Charisma"};
    static const double kRowBase[] = {0.612, 0.565, 0.515, 0.467, 0.419, 0.371};
    std::vector<Caption> captions;
    for (size_t i = 0; i < 6; ++i) {
        captions.push_back({kStats[i], 0.12, kRowBase[i]});
    }
    return captionPanel(id, channels, face, captions);
}

// A map picture: land, water and roads in a layout of its own per id.
Canvas mapImage(int id, uint8_t channels) {
    const int size = 256;
    Canvas c(size, size, channels, Rgba{74, 120, 60, 255});
    c.noise(0, 0, size, size, 8, uint32_t(id));
    const double phase = id * 0.7;
    for (int y = 0; y < size; ++y) {
        const double river = size / 2.0 + 50 * std::sin(y * 0.025 + phase);
        c.fillRect(static_cast<int>(river) - 8, y, static_cast<int>(river) + 8, y + 1,
                   Rgba{50, 90, 160, 255});
    }
    c.line(0, size * 0.3, size, size * 0.6, 4, Rgba{150, 120, 80, 255});
    c.frame(0, 0, size, size, 3, kGold, kDarkGold);
    return c;
}

// A creature, character, equipment or scenery skin: a patterned texture in
// the id's colour (a darker half and stripes so orientation shows).
Canvas skin(int id, uint8_t channels) {
    const int size = 32;
    const Rgba base = indexColor(id);
    Canvas c(size, size, channels, base);
    c.fillRect(0, size / 2, size, size, shade(base, 0.7));
    for (int x = 0; x < size; x += 8) {
        c.fillRect(x, 0, x + 2, size / 2, shade(base, 1.25));
    }
    c.noise(0, 0, size, size, 6, uint32_t(id));
    return c;
}

bool isEffectName(const std::string& f) {
    static const char* const prefixes[] = {"Effect",       "Aura",
                                           "Center_",      "Circle_",
                                           "Smoke",        "smoke",
                                           "sparkle",      "spike_effect",
                                           "Stamp_",       "ToonExplosion",
                                           "cast_star",    "celebrate_burst",
                                           "illusion",     "inhibition_casting",
                                           "cancellation", "defense_shield",
                                           "energy_ball",  "magic_ball",
                                           "raindrop",     "dirt_",
                                           "berzerk_tile", "armor_break",
                                           "pfm",          "question_mark",
                                           "test_rect",    "korean"};
    for (const char* p : prefixes) {
        if (startsWith(f, p)) {
            return true;
        }
    }
    return false;
}

Canvas makeImage(int id, const std::string& logoFace) {
    const std::string& file = imageTable[id].file;
    const uint8_t channels = channelsOf(file);
    if (file == "empty.png") {
        return Canvas(4, 4, 4, Rgba{0, 0, 0, 0});
    }
    switch (id) {
        case 304:
            return sliderThumb(channels);
        case 307:
            return upArrow();
        case 319:
            return label();
        case 332:
            return intro();
        case 354:
            return button();
        case 427:
            return logo(logoFace);
        case 296:
            return characterPanel(id, channels, logoFace);
        case 300:
            return levelUpPanel(id, channels, logoFace);
        case 340:
            return uiBar();
        case 348:
            return uiCaps();
        case 349:
            return uiFill();
        case 350:
            return levelUpButton(logoFace);
        case 341:
        case 342:
        case 343:
        case 344:
        case 345:
            return battleState(id, logoFace);
        case 325:
            return atlas(kItemColumns, kItemRows, 24, 4, 0);
        case 276:
        case 355:
        case 356:
            return atlas(kItemColumns, kItemRows, 16, 4, id);
        case 503:
            return terrain(channels);
        case 504:
            return terrainNormals(channels);
        default:
            break;
    }
    if (startsWith(file, "dialog_") || startsWith(file, "character_")) {
        return panel(id, channels);
    }
    if (startsWith(file, "icon_")) {
        return spellIcon(id);
    }
    if (contains(file, "_map.jpg") || file == "begin_map.jpg") {
        return mapImage(id, channels);
    }
    if (startsWith(file, "ui_")) {
        return uiButton(id, logoFace);
    }
    if (const EffectAtlas* a = effectAtlasOf(id)) {
        return effectAtlas(id, a->cols, a->rows, channels);
    }
    if (isEffectName(file)) {
        return effect(id, channels);
    }
    return skin(id, channels);
}

void appendImage(BinaryData& pack, const Canvas& image) {
    pack.append(image.width());
    pack.append(image.height());
    pack.append(image.channels());
    pack.appendBytes(image.bytes().data(), image.bytes().size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[2], "all") != 0 && std::strcmp(argv[2], "early") != 0)) {
        std::cerr << "usage: eq_image_gen <output> all|early <title face>" << std::endl;
        return 2;
    }
    const bool early = std::strcmp(argv[2], "early") == 0;
    const std::string face = argv[3];
    BinaryData pack(early ? 7 : 9);
    if (early) {
        for (const int id : kEarlyIds) {
            pack.append(static_cast<uint16_t>(id));
            appendImage(pack, makeImage(id, face));
        }
    } else {
        for (int id = 0; id < kImageCount; ++id) {
            appendImage(pack, makeImage(id, face));
        }
    }
    return pack.save(argv[1], true) ? 0 : 1;
}
