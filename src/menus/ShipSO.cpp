/*
 * Gives the field visitor the data of ships, their pictures and their list, with ranges for the id
 * and the price.
 */
#include "menus/ShipSO.h"

namespace game {

void ShipImage::fields(platform::FieldVisitor& f) {
    f("picture", picture)("color", color);
}

void ShipSO::fields(platform::FieldVisitor& f) {
    f("id", id, {0, 255})("shipName", shipName)("description", description)("shipImage", shipImage);
    f("price", price, {0, 1'000'000'000})("shipTemplate", shipTemplate);
}

void ShipList::fields(platform::FieldVisitor& f) {
    f("ships", ships);
}

}  // namespace game
