#pragma once

#include <cstdint>

#include "ui/dialog_gfx.h"

class AesPvpCapeMsg;
class Terrain;
class GameScreen;
class GameUiScreen;

class MapDialog : public DialogGfx {
public:
    MapDialog(GameScreen* game, GameUiScreen* ui, Camera* camera, GlWindow* window);
    ~MapDialog() override;
    void onChildClicked(LabelGfx* child) override;

    void update();
    void onMapChanged(Terrain* terrain);
    void clearMarker();
    void setPvpCapeHolder(const AesPvpCapeMsg& cape);
    // Opens the map when the player carries one and the area has one;
    // else says why.
    void useMap();
};
