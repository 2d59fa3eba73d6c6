/*
 * Populates a TestGame's scene in one pass of the constructor: templates are loaded from the
 * source tree's content folder, then the camera, the projectile pool, the rocks, the player's ship
 * and the enemies are set up in that order. Rock positions follow from the index, while enemy
 * positions and angles are drawn from Random, which TestGame's constructor seeds.
 */
#include "support/ShippedField.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/content/SceneFile.h"
#include "platform/core/Random.h"
#include "shared/Health.h"
#include "shared/PlayerShip.h"
#include "ship/ProjectilePool.h"

namespace testing_support {

using namespace platform;

ShippedField::ShippedField(TestGame& game, const ShippedFieldSize& size) : content_(game) {
    ContentFolder folder;
    folder.root = std::filesystem::path(QUORVANE_SOURCE_DIR) / "content";
    const TemplateRef rock = loadTemplate(folder, "blocks/Rock");
    const TemplateRef ships[] = {loadTemplate(folder, "enemies/Drifter"),
                                 loadTemplate(folder, "enemies/Gunship")};
    Scene& scene = game.scene();
    content_.camera().orthographicSize = 100.0f;  // ships off-screen switch their colliders off

    scene.createObject("Projectiles").addComponent<game::ProjectilePool>().projectile =
        loadTemplate(folder, "projectiles/Shot");
    // The smallest square grid that holds the rocks: 900 give a side of 30 and a spacing of 5.8,
    // so a row runs from -87 to 81.2. The minimum of 1 avoids dividing by zero when there are no
    // rocks.
    const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(size.rocks)))));
    const float spacing = 174.0f / static_cast<float>(side);
    for (int i = 0; i < size.rocks; ++i) {
        const Vec3 at(-87.0f + spacing * static_cast<float>(i % side),
                      -87.0f + spacing * static_cast<float>(i / side), 0.0f);
        SceneObject& r = scene.copyOf(*rock, at, identityRotation());
        r.name = "rock" + std::to_string(i);
        rocks.emplace_back(r);
    }
    SceneObject& ship = content_.place("ships/Falcon", Vec3(0.0f));
    ship.findComponent<game::Health>()->hp = 1'000'000;
    game::PlayerShip::current = ship;
    player = ship;
    for (int i = 0; i < size.enemies; ++i) {
        const Vec3 at(Random::range(-size.spread, size.spread), Random::range(-size.spread, size.spread),
                      0.0f);
        // Five enemies come out as three Drifters and two Gunships; turning about z alone keeps
        // each ship in the field's plane.
        SceneObject& e =
            scene.copyOf(*ships[i % 2], at, angleAxis(Random::range(0.0f, 360.0f), Vec3(0, 0, 1)));
        e.name = "enemy" + std::to_string(i);
        enemies.emplace_back(e);
    }
}

}  // namespace testing_support
