/*
 * Both binary getters return an empty BinaryData and all three loads return false, so the record
 * constructor always sets ok to false.
 */
#include "world/player.h"

Player::Player(BinaryData& record, bool& ok) : Player() { ok = loadRecord(record); }
BinaryData Player::getBinary() { return BinaryData(); }
BinaryData Player::getBaseBinary() { return BinaryData(); }
bool Player::load(BinaryData&) { return false; }
bool Player::loadBase(BinaryData&) { return false; }
bool Player::loadRecord(BinaryData&) { return false; }
