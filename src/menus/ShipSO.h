#pragma once
// One ship of the shop, authored as a data file of its own (content/data/ships/<Name>.json): its
// id, name, description, picture, price and the template it flies as. The id is the ship's index
// in the bought-ship flags and in the level start-up's ship templates. The ships of the game are
// one list, content/data/ShipList.json, which the shop and the level start-up both read.
#include <string>
#include <vector>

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
    int price = 0;                       ///< coins; 0: the ship needs no purchase
    platform::TemplateRef shipTemplate;  ///< the ship a level spawns when this one is equipped

    void fields(platform::FieldVisitor& f);
};

/// Every ship of the game, in id order (content/data/ShipList.json).
struct ShipList {
    std::vector<platform::DataRef<ShipSO>> ships;

    void fields(platform::FieldVisitor& f);
};

}  // namespace game
