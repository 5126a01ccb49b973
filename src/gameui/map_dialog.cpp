#include "gameui/map_dialog.h"

MapDialog::MapDialog(GameScreen* game, GameUiScreen* ui, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, 132) {
    (void)game;
    (void)ui;
}

MapDialog::~MapDialog() = default;

void MapDialog::onChildClicked(LabelGfx* /*child*/) {}


void MapDialog::update() {}

void MapDialog::onMapChanged(Terrain* /*terrain*/) {}

void MapDialog::clearMarker() {}

void MapDialog::setPvpCapeHolder(const AesPvpCapeMsg& /*cape*/) {}

void MapDialog::useMap() {}
