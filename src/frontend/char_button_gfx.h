#pragma once

#include <array>

#include "core/timer.h"
#include "core/vec3d.h"
#include "ui/button_gfx.h"
#include "ui/label_gfx.h"
#include "world/player.h"

class Camera;
class Entity;
class GlWindow;
struct Light;

// The point at distance `distance` along the view ray through (fx, fy) of
// rect (x0, y0, x1, y1 in window fractions, y upward). The ray runs from the
// camera's near plane towards its far plane, so `distance` counts from the
// near plane.
Vec3d previewPoint(const Camera& camera, const float rect[4], double fx, double fy,
                   double distance);
// Places a preview model at that point, turned towards the point `lift`
// above the near-plane point along the camera's up. The model's drawing
// direction is its up axis, so it leans back towards the viewer and shows
// upright whatever the camera's pitch.
void placePreviewModel(const Camera& camera, const float rect[4], double fx, double fy,
                       double distance, double lift, Entity& model);

// One character slot of the selection screen: a card with the character's
// name, level and experience, and the character walking in place in front
// of it, turning a step every 3 seconds. The slot never takes a click by
// itself (it stays disabled); the screen picks it through isPicked and marks
// the chosen one with the focused flag. A click on a label or on the model
// picks it like one on the card, since the labels carry the card's object id.
// Main thread only; setCharacter, clear and the placements make no GL call.
class CharButtonGfx : public ButtonGfx {
public:
    CharButtonGfx(Camera* camera, GlWindow* window);
    ~CharButtonGfx() override;

    // GL: the card, its labels and the model.
    void initialize() override;
    // The card's tint, then the labels placed inside the card, so a screen
    // places the card only.
    void beginDraw() override;
    // The card and its labels, then (depth-tested) the character when the
    // slot holds one. Prepares a model set since the last draw first.
    void draw() override;
    // The card's id or one of the character's pick ids.
    [[nodiscard]] bool isPicked(int id) const override;

    // Shows a copy of p: standing (hp 1, no effects) and walking, in front of
    // the card as it is placed now. The model's GL preparation waits for the
    // next draw.
    void setCharacter(const Player& p);
    // Empties the texts and stops drawing the character, which stays in
    // memory until the next setCharacter.
    void clear();
    // The character in front of the card's current rectangle.
    void placeModel();
    // placeModel, then this slot's light unless it has one already. With the
    // light manager full the slot goes without a light.
    void placeLight();
    // Gives the light back to the light manager; nothing without one.
    void removeLight();
    // The labels' rectangles inside the card's current one (no GL).
    void placeLabels();
    // The character's facing for turnTimer's reading: 45 degrees further
    // clockwise every 3 s, a full turn in 24 s.
    void turnModel();
    // x0, y0, x1, y1 of the card, window fractions.
    [[nodiscard]] std::array<float, 4> cardRect() const;

    LabelGfx nameLabel;
    LabelGfx levelLabel;
    LabelGfx experienceLabel;
    bool hasCharacter = false;
    Player character;
    bool needsPrepare = true;
    // Owned by LightMgr; non-null only between placeLight and removeLight.
    // The destructor leaves it to the screen, which removes it on leaving.
    Light* light = nullptr;
    // Runs from construction on, never restarted, so every slot turns in step.
    Timer turnTimer;
};
