/*
 * Shows the current terrain's ground picture as a dialog and converts between viewport pixels,
 * dialog fractions and whole-number map positions using the terrain extent stored by onMapChanged.
 * onMapChanged records the next picture and bounds and closes the dialogs that a map change
 * invalidates. update runs each frame while the dialog is shown: it installs that picture, fills
 * the hover coordinate box and calls updateMarkers to place the blinking player and cape markers.
 * Cape data arrives through setPvpCapeHolder or addCapeNotice and is dropped by clearMarker. A
 * double click on the picture turns the pointer into a map point and asks the game screen to walk
 * there.
 */
#include "gameui/map_dialog.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/utilities.h"
#include "gameui/game_ui_screen.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "net/msg/connection_msgs.h"
#include "scene/terrain.h"
#include "session/game_screen.h"

namespace {

constexpr int kBackgroundImage = 295;
constexpr int kMarkerImage = 291;
constexpr int kLabelImage = 319;
constexpr int32_t kCapeArmorId = 6002;

// A map coordinate as a whole number, truncated toward zero and held inside
// 32 bits (a terrain's extent is small; this only keeps the cast defined).
int32_t wholeCoordinate(double value) {
    // NaN and infinities become 0 rather than reaching the cast, whose result would be undefined
    // for them.
    if (!std::isfinite(value)) {
        return 0;
    }
    // Truncation happens before the clamp, so -2.7 becomes -2 and 5.9 becomes 5, and values beyond
    // the int32_t range pin to its ends.
    const double kept = std::clamp(std::trunc(value),
                                   static_cast<double>(std::numeric_limits<int32_t>::min()),
                                   static_cast<double>(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(kept);
}

std::string coordinateText(const MapDialog::MapPoint& p) {
    // For x 12 and z -3 the text is "(12, -3)"; both the hover box and the double click use it.
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.z) + ")";
}

}  // namespace

MapDialog::MapDialog(GameScreen* gameScreen, GameUiScreen* gameUi, Camera* camera_,
                     GlWindow* window_)
    : DialogGfx(camera_, window_, kBackgroundImage),
      game(gameScreen),
      ui(gameUi),
      playerMarker(camera_, window_, kMarkerImage),
      capeMarker(camera_, window_, kMarkerImage),
      coordinateBox(camera_, window_, kLabelImage),
      capeItem(kCapeArmorId) {
    // The three children are registered so that the dialog's layout and picking cover them; their
    // rects are fractions of the dialog.
    addChild(&playerMarker);
    addChild(&capeMarker);
    addChild(&coordinateBox);
    // The markers start as near-zero rects; updateMarkers gives them real places once an extent is
    // known.
    setChildRect(&playerMarker, 0.0f, 0.0f, 0.001f, 0.001f);
    setChildRect(&capeMarker, 0.0f, 0.0f, 0.001f, 0.001f);
    setChildRect(&coordinateBox, 0.0f, 0.0f, 0.15f, 0.07f);
    playerMarker.setColor(1, 1, 1, 1);
    capeMarker.setColor(1, 0.2, 0.2, 1);
    // Each marker's text keeps its colour but gets alpha 0, so only the marker images show.
    for (LabelGfx* marker : {&playerMarker, &capeMarker}) {
        const ColorRgba& tc = marker->text->color;
        marker->text->setColor(tc.r, tc.g, tc.b, 0);
    }
    coordinateBox.setText("(0, 0)");
    // The box's own fill is transparent; the text background colour set below gives it its
    // backing.
    coordinateBox.setColor(0, 0, 0, 0);
    coordinateBox.text->setColor(0.6, 0.2, 0.2, 1);
    coordinateBox.setTextBgColor(0, 0, 0, 1);
    coordinateBox.setHAlign(2);
    coordinateBox.setVAlign(2);
    coordinateBox.setTextSize(0.04);
    // Starts hidden; useMap is what opens it.
    hide();
}

MapDialog::~MapDialog() = default;

void MapDialog::onChildClicked(LabelGfx* /*child*/) {}

double MapDialog::fractionAcross(int px) const {
    const double w = camera->viewportWidth;
    // The pixel over the viewport width gives a viewport fraction, which is then rescaled to the
    // dialog span x0..x1: with width 800, x0 0.25 and x1 0.75, pixel 400 gives (0.5 - 0.25) / 0.5
    // = 0.5.
    return (px / w - x0) / (x1 - x0);
}

double MapDialog::fractionUp(int py) const {
    const double h = camera->viewportHeight;
    // Pixel rows count down from the top, so h - py flips them to count up before the rescale to
    // y0..y1; py 0 is the top of the viewport.
    return ((h - py) / h - y0) / (y1 - y0);
}

MapDialog::MapPoint MapDialog::mapPointAt(int px, int py) const {
    const double u = fractionAcross(px);
    const double v = fractionUp(py);
    // u scales across minX..maxX, while z uses 1 - v because map z grows downwards and v grows up:
    // with minZ 0, maxZ 100 and v 0.25, z is 75.
    return MapPoint{wholeCoordinate((static_cast<double>(maxX) - minX) * u + minX),
                    wholeCoordinate((static_cast<double>(maxZ) - minZ) * (1.0 - v) + minZ)};
}

double MapDialog::fractionOfX(double x) const {
    // The inverse of mapPointAt's x mapping, with the subtraction done in double so int32 bounds
    // cannot overflow. Its precondition is maxX != minX, which updateMarkers ensures through
    // hasExtent.
    return (x - minX) / (static_cast<double>(maxX) - minX);
}

double MapDialog::fractionOfZ(double z) const {
    // Measured from maxZ so that a larger z lands lower: with minZ 0 and maxZ 100, z 75 gives v
    // 0.25, matching mapPointAt.
    return (maxZ - z) / (static_cast<double>(maxZ) - minZ);
}

void MapDialog::onMapChanged(Terrain* terrain) {
    // A null terrain, or one whose ground image is kNoPicture, leaves the map unavailable;
    // otherwise the image waits in pendingPicture until an update runs while the dialog is shown.
    pendingPicture = terrain != nullptr ? terrain->getGroundNormalImage() : kNoPicture;
    mapAvailable = pendingPicture != kNoPicture;
    if (terrain != nullptr) {
        const PointXZ lo = terrain->getMinXZ();
        const PointXZ hi = terrain->getMaxXZ();
        minX = wholeCoordinate(lo.x);
        minZ = wholeCoordinate(lo.z);
        maxX = wholeCoordinate(hi.x);
        maxZ = wholeCoordinate(hi.z);
    } else {
        // All-zero bounds make hasExtent false, so updateMarkers hides the cape marker until a
        // terrain arrives.
        minX = maxX = minZ = maxZ = 0;
    }
    // Prompts tied to the old map's surroundings close with the hand-over.
    ui->dropDialog.hide();
    ui->giveOrTradeDialog.hide();
    // The shop's own hide declines a shown guild join request, once.
    ui->shopDialog.hide();
    // A trade does not survive the hand-over and no final status will come
    // for it; with no trade shown there is nothing to cancel.
    if (!ui->tradeDialog.hidden) {
        // The game side is cancelled first, then only the local view of the trade closes.
        game->cancelTrade();
        ui->tradeDialog.closeLocally();
    }
}

void MapDialog::clearMarker() {
    capeKnown = false;
}

void MapDialog::setPvpCapeHolder(const AesPvpCapeMsg& cape) {
    // The damage numbers reach the character dialog before the notice; the message's height is
    // dropped and the marker position is stored at y 0.
    ui->characterDialog.setDestructionCapeBonus(cape.damageFactor, cape.damageBonus);
    addCapeNotice(cape.holderName, Vec3d(cape.position.x, 0.0, cape.position.z));
}

void MapDialog::addCapeNotice(const std::string& holder, const Vec3d& position) {
    // Only a change of holder produces a system line. An empty new holder reports the previous one
    // dropping it: holder "" after "P" gives "P has dropped <name> at (x, z)".
    if (holder != capeHolder) {
        const std::string who = holder.empty() ? capeHolder + " has dropped " : holder + " now has ";
        // fixedText with 0 decimals prints whole coordinates.
        ui->addSystemMessage(who + capeItem.getName() + " at (" + fixedText(position.x, 0) + ", " +
                             fixedText(position.z, 0) + ")");
    }
    // Holder and position are stored even when unchanged, so a repeat only moves the marker.
    capeKnown = true;
    capeHolder = holder;
    capePosition = position;
}

bool MapDialog::useMap() {
    // The map check comes first, so a player without a map never learns whether the area has a
    // picture.
    if (!game->player.hasMap()) {
        ui->addSystemMessage("You do not have a map, you need to purchase from a shopkeeper");
        return false;
    }
    if (!mapAvailable) {
        ui->addSystemMessage("No map available for this area");
        return false;
    }
    show();
    return true;
}

void MapDialog::update() {
    if (hidden) {
        return;
    }
    if (pendingPicture != kNoPicture) {
        // The picture is applied here, only while shown, and the pending value is cleared so the
        // texture is set once per hand-over.
        imageId = static_cast<int>(pendingPicture);
        image.setTexture(imageId);
        pendingPicture = kNoPicture;
    }
    // pickedId is read once and tested against both the dialog and the cape marker.
    const int id = pickedId();
    if (isPicked(id)) {
        const int px = window->mouse.x;
        const int py = window->mouse.y;
        // The hover text always has the map point under the pointer; over the cape marker the
        // cape's name and, when it is carried, its holder come first.
        std::string shown = coordinateText(mapPointAt(px, py));
        if (capeMarker.isPicked(id)) {
            const std::string holder = capeHolder.empty() ? "" : "(" + capeHolder + ")\n";
            shown = "Cape of Destruction\n" + holder + shown;
        }
        coordinateBox.setText(shown);
        const auto u = static_cast<float>(fractionAcross(px));
        const auto v = static_cast<float>(fractionUp(py));
        // The box's lower-left corner sits at the pointer's dialog fraction.
        setChildRect(&coordinateBox, u, v, u + 0.5f, v + 0.5f);
        coordinateBox.show();
    } else {
        // Off the dialog the text is cleared as well as the box hidden.
        coordinateBox.setText("");
        coordinateBox.hide();
    }
    updateMarkers();
}

void MapDialog::updateMarkers() {
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    // Without an extent no map position has a place on the picture.
    if (!hasExtent()) {
        capeMarker.hide();
        return;
    }
    const Vec3d& at = game->player.position;
    // The player's marker is a 0.02-wide square centred on the player's fractions.
    const double u = fractionOfX(at.x);
    const double v = fractionOfZ(at.z);
    setChildRect(&playerMarker, static_cast<float>(u - 0.01), static_cast<float>(v - 0.01),
                 static_cast<float>(u + 0.01), static_cast<float>(v + 0.01));
    double t = blinkTimer.getSeconds();
    // Alpha follows a one-second sine around 0.3; once past a second the timer restarts and the
    // marker shows at full alpha. At t 0.25 alpha is 1.0.
    double alpha = 0.3 + 0.7 * std::sin(kTwoPi * t);
    if (t > 1.0) {
        blinkTimer.restart();
        alpha = 1.0;
    }
    playerMarker.setColor(1, 1, 1, alpha);

    // The cape marker shows only when a position is known and lies inside the terrain's bounds.
    const bool inBounds = capePosition.x >= minX && capePosition.x <= maxX &&
                          capePosition.z >= minZ && capePosition.z <= maxZ;
    if (!capeKnown || !inBounds) {
        capeMarker.hide();
        return;
    }
    // The position is truncated to whole coordinates before conversion, matching the grid that
    // mapPointAt uses.
    const double cx = std::clamp(wholeCoordinate(capePosition.x), minX, maxX);
    const double cz = std::clamp(wholeCoordinate(capePosition.z), minZ, maxZ);
    const double cu = fractionOfX(cx);
    const double cv = fractionOfZ(cz);
    // The cape's square is twice the size of the player's.
    setChildRect(&capeMarker, static_cast<float>(cu - 0.02), static_cast<float>(cv - 0.02),
                 static_cast<float>(cu + 0.02), static_cast<float>(cv + 0.02));
    t = blinkTimer.getSeconds();
    // The same timer, read after any restart by the player's marker, drives the cape with a
    // half-period offset, so its sine falls while the player's rises; a restart here sets alpha
    // 0.2.
    alpha = 0.9 + 0.7 * std::sin(kTwoPi * (t + 0.5));
    if (t > 1.0) {
        blinkTimer.restart();
        alpha = 0.2;
    }
    capeMarker.setColor(1, 0.2, 0.2, alpha);
    capeMarker.show();
}

void MapDialog::onChildDoubleClicked(LabelGfx* child) {
    // Double clicks delivered for the markers or the box are ignored.
    if (child != this) {
        return;
    }
    const int px = window->mouse.x;
    const int py = window->mouse.y;
    const MapPoint p = mapPointAt(px, py);
    coordinateBox.setText(coordinateText(p));
    const auto u = static_cast<float>(fractionAcross(px));
    const auto v = static_cast<float>(fractionUp(py));
    // The box is placed at the pointer with the size the constructor gave it.
    setChildRect(&coordinateBox, u, v, u + 0.15f, v + 0.07f);
    coordinateBox.show();
    // The walk target is the middle of the clicked whole-number tile: point (3, 7) walks to (3.5,
    // 7.5).
    game->walkToMapPoint(Vec3d(p.x + 0.5, 0.0, p.z + 0.5));
}
