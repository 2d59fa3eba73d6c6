#pragma once
// One ship of the shop, authored as a data file of its own (content/data/ships/<Name>.json): its
// id, name, description, picture and price. The id is the ship's index in the bought-ship flags
// and in the level start-up's ship templates.
#include <string>

#include "platform/core/Color.h"
#include "platform/core/Fields.h"

namespace game {

/// A picture the front end draws: a named vector shape, tinted.
struct ShipImage {
    std::string picture = "ship";
    platform::Color color = platform::Color::white();

    void fields(platform::FieldVisitor& f);
};

struct ShipSO {
    int id = 0;
    std::string shipName = "ship";
    std::string description;
    ShipImage shipImage;
    int price = 0;  ///< coins; 0: the ship needs no purchase

    void fields(platform::FieldVisitor& f);
};

}  // namespace game
