#include "support/ShippedField.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "level/GameComponents.h"
#include "level/SpawnPlayer.h"
#include "platform/ComponentTypes.h"
#include "platform/FollowCamera.h"
#include "platform/Random.h"
#include "platform/SceneFile.h"
#include "ship/Health.h"
#include "ship/ProjectilePool.h"

namespace testing_support {

using namespace platform;

ShippedField buildShippedField(TestGame& game, const ShippedFieldSize& size) {
    registerEngineComponents(ComponentTypes::global());
    game::registerGameComponents(ComponentTypes::global());
    ContentFolder folder;
    folder.root = std::filesystem::path(QUORVANE_SOURCE_DIR) / "content";
    loadSceneList(folder, game.engine.scenes());
    const TemplateRef rock = loadTemplate(folder, "blocks/Rock");
    const TemplateRef ships[] = {loadTemplate(folder, "enemies/Drifter"),
                                 loadTemplate(folder, "enemies/Gunship")};
    const TemplateRef falcon = loadTemplate(folder, "ships/Falcon");
    const TemplateRef shot = loadTemplate(folder, "projectiles/Shot");

    ShippedField field;
    game.build([&](Scene& s) {
        // A camera that sees the whole field: ships off-screen switch their colliders off.
        s.createObject("Camera").addComponent<FollowCamera>().orthographicSize = 100.0f;
        s.createObject("Projectiles").addComponent<game::ProjectilePool>().projectile = shot;
        const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(size.rocks)))));
        const float spacing = 174.0f / static_cast<float>(side);
        for (int i = 0; i < size.rocks; ++i) {
            const Vec3 at(-87.0f + spacing * static_cast<float>(i % side),
                          -87.0f + spacing * static_cast<float>(i / side), 0.0f);
            SceneObject& r = s.copyOf(*rock, at, identityRotation());
            r.name = "rock" + std::to_string(i);
            field.rocks.emplace_back(r);
        }
        SceneObject& player = s.copyOf(*falcon, Vec3(0.0f), identityRotation());
        player.getComponent<game::Health>()->hp = 1'000'000;
        game::SpawnPlayer::player = player;
        field.player = player;
    });
    for (int i = 0; i < size.enemies; ++i) {
        const Vec3 at(Random::range(-size.spread, size.spread), Random::range(-size.spread, size.spread),
                      0.0f);
        SceneObject& e =
            game.scene().copyOf(*ships[i % 2], at, angleAxis(Random::range(0.0f, 360.0f), Vec3(0, 0, 1)));
        e.name = "enemy" + std::to_string(i);
        field.enemies.emplace_back(e);
    }
    return field;
}

}  // namespace testing_support
