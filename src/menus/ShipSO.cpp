#include "menus/ShipSO.h"

namespace game {

void ShipImage::fields(platform::FieldVisitor& f) {
    f("picture", picture)("color", color);
}

void ShipSO::fields(platform::FieldVisitor& f) {
    f("id", id)("shipName", shipName)("description", description)("shipImage", shipImage)("price", price);
}

}  // namespace game
