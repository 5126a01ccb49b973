#pragma once

#include <cstdint>
#include <string>

#include "core/timer.h"
#include "core/vec3d.h"
#include "ui/dialog_gfx.h"
#include "ui/text_block_gfx.h"
#include "world/armor.h"

class AesPvpCapeMsg;
class Terrain;
class GameScreen;
class GameUiScreen;

// The picture of the current map with the player's blinking marker and, when
// known, a red marker where the pvp cape lies or who carries it. Hovering
// names the map coordinates under the pointer; a double click on the picture
// walks there. Opens only for a player who carries a map, on maps that have a
// picture. Map x grows to the right, map z downwards. Main thread.
class MapDialog : public DialogGfx {
public:
    // The image id that stands for "no picture".
    static constexpr uint32_t kNoPicture = 132;

    MapDialog(GameScreen* gameScreen, GameUiScreen* ui, Camera* camera, GlWindow* window);
    ~MapDialog() override;
    void onChildClicked(LabelGfx* child) override;
    // Only a double click on the picture itself walks; markers and the
    // coordinate box take none.
    void onChildDoubleClicked(LabelGfx* child) override;

    // Every frame while shown: the pending picture, the coordinate box
    // under the pointer, the markers.
    void update();
    void updateMarkers();

    // The hand-over to another map: its picture and bounds; the prompts and
    // the shop close, a shown trade is cancelled and closed, a shown guild
    // join request declined once.
    void onMapChanged(Terrain* terrain);
    // Forgets where the cape is; the holder's name stays for the next notice.
    void clearMarker();
    // The cape's damage to the character dialog, its holder and place here.
    void setPvpCapeHolder(const AesPvpCapeMsg& cape);
    // A holder of "" means the cape lies on the ground. A change of holder
    // gives a system line; a repeat only moves the marker.
    void addCapeNotice(const std::string& holder, const Vec3d& position);
    // Shows the dialog when the player carries a map and the area has a
    // picture; else says why and gives false.
    bool useMap();

    // A whole-number map position.
    struct MapPoint {
        int32_t x = 0;
        int32_t z = 0;
    };
    // The map position under the viewport pixel (px, py), each coordinate
    // truncated toward zero.
    [[nodiscard]] MapPoint mapPointAt(int px, int py) const;
    // The pixel's fractions across (u) and up (v) the dialog.
    [[nodiscard]] double fractionAcross(int px) const;
    [[nodiscard]] double fractionUp(int py) const;

    GameScreen* game;
    GameUiScreen* ui;
    LabelGfx playerMarker;
    LabelGfx capeMarker;
    TextBlockGfx coordinateBox;
    // The current terrain's whole-number extent; all 0 before the first map.
    int32_t minX = 0;
    int32_t maxX = 0;
    int32_t minZ = 0;
    int32_t maxZ = 0;
    // Put on the background at the next update; kNoPicture when none waits.
    uint32_t pendingPicture = kNoPicture;
    bool mapAvailable = false;
    Timer blinkTimer;
    bool capeKnown = false;
    // "" while the cape lies on the ground.
    std::string capeHolder;
    Vec3d capePosition{0.0, 0.0, 0.0};
    // Only for its name.
    Armor capeItem;

private:
    // Both extents are non-zero, so map positions have a place on the picture.
    [[nodiscard]] bool hasExtent() const { return maxX != minX && maxZ != minZ; }
    // The dialog fractions (u across, v up) of a map position.
    [[nodiscard]] double fractionOfX(double x) const;
    [[nodiscard]] double fractionOfZ(double z) const;
};
