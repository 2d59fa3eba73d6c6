// Scene and template files: placements with overrides, references, every field kind, bindings.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "content/TestComponents.h"
#include "platform/content/SceneListFile.h"
#include "platform/core/ContentError.h"
#include "platform/core/Layers.h"
#include "support/TestGame.h"

using namespace content_test;
using platform::ContentFolder;
using platform::SceneObject;

namespace {

// Every test gets its own component types, game and content folder. The constructor opens the
// folder and loads its scene list but no scene, so a test must load or build one before it calls
// find or component.
class SceneFileTest : public ::testing::Test {
  protected:
    SceneFileTest() {
        // The types are registered before anything is read from the folder, which is handed the
        // address of this same registry to look component names up in.
        registerTestComponents(types);
        folder = ContentFolder{fixtures() + "/good", &types};
        platform::loadSceneList(folder, game.engine.scenes());
    }

    // Throws instead of returning null, so callers can use the result directly. GoogleTest reports
    // the exception as a failure of the running test, with the missing path in its message.
    SceneObject& find(std::string_view path) {
        SceneObject* object = game.scene().find(path);
        if (!object) throw std::runtime_error("no object " + std::string(path));
        return *object;
    }

    // Goes through find first, so a wrong path and a missing component fail with different
    // messages.
    template <class T>
    T& component(std::string_view path) {
        T* c = find(path).findComponent<T>();
        if (!c) throw std::runtime_error("no component on " + std::string(path));
        return *c;
    }

    // Declared before the folder, which holds its address. Members are destroyed in reverse order,
    // so the registry outlives the folder.
    platform::ComponentTypes types;
    testing_support::TestGame game;
    ContentFolder folder;
};

TEST_F(SceneFileTest, SceneListGivesBuildOrderAndLayerNames) {
    EXPECT_EQ(game.engine.scenes().size(), 8);
    // Indices start at zero and follow the order of the list: Level1 is at 2 and Level2 comes
    // next, so loading it below makes 3 the active index.
    EXPECT_EQ(game.engine.scenes().indexOf("Level1"), 2);
    EXPECT_EQ(game.engine.scenes().indexOf("Buttons"), 6);
    EXPECT_EQ(platform::Layers::find("Enemy"), 2);
    ASSERT_TRUE(game.engine.loadSceneNow("Level2"));
    EXPECT_EQ(game.engine.activeSceneBuildIndex(), 3);
}

TEST_F(SceneFileTest, ASceneSetsItsOwnPhysicsStepAndTheNextOneGoesBackToTheDefault) {
    // Title has to load first. The default step seen after Menu then proves that 0.01 was put
    // back, not merely that it was never changed.
    ASSERT_TRUE(game.engine.loadSceneNow("Title"));
    EXPECT_FLOAT_EQ(game.engine.time().stepSeconds, 0.01f);
    ASSERT_TRUE(game.engine.loadSceneNow("Menu"));
    EXPECT_FLOAT_EQ(game.engine.time().stepSeconds, platform::kDefaultPhysicsStep);
}

TEST_F(SceneFileTest, TemplatePlacedTwiceKeepsEachCopysOverrides) {
    // The streamed text is evaluated only when the assertion fails, so the load error is
    // dereferenced only after a load that did not succeed.
    ASSERT_TRUE(game.engine.loadSceneNow("Fleet")) << *game.engine.lastLoadError();

    SceneObject& red = find("Red");
    SceneObject& blue = find("Blue");
    EXPECT_EQ(red.position(), platform::Vec3(-2, 0, 0));
    EXPECT_EQ(red.layer(), 1);   // the template's own layer
    EXPECT_EQ(blue.layer(), 2);  // replaced by the placement
    EXPECT_NEAR(platform::toEulerDegrees(blue.rotation()).z, 90.0f, 1e-3f);

    // A Health that read nothing would hold 100 and a Gun 1.0, so none of the four values below
    // can come from the defaults in the component classes.
    EXPECT_EQ(component<Health>("Red").hp, 50);
    EXPECT_EQ(component<Health>("Blue").hp, 80);  // not overridden: the template's value
    EXPECT_FLOAT_EQ(component<Gun>("Red/Gun").fireRate, 3.0f);
    EXPECT_FLOAT_EQ(component<Gun>("Blue/Gun").fireRate, 1.5f);
    EXPECT_EQ(find("Red/Gun").localPosition, platform::Vec3(0, 0.5f, 0));
    EXPECT_TRUE(find("Red/Gun").isSwitchedOn());
    EXPECT_FALSE(find("Blue/Gun").isSwitchedOn());

    // Inside the template "." is the root of each copy; the scene's override names a scene
    // object that stands later in the file.
    EXPECT_EQ(component<Gun>("Red/Gun").owner.get(), &component<Health>("Red"));
    // Handles are compared by address: a reference to another ship's Health would fail even if its
    // hp were equal.
    EXPECT_EQ(component<Gun>("Blue/Gun").owner.get(), &component<Health>("Base"));
}

TEST_F(SceneFileTest, EveryCopyOfATemplateHoldsItsWrittenValuesWhateverEarlierCopiesBecame) {
    // No scene file is loaded here, so an empty scene is built for the copies to go into.
    game.build([](platform::Scene&) {});
    const platform::TemplateRef heavy = platform::loadTemplate(folder, "ships/Heavy");
    // Each round spoils its copy at the end with hp 1 and fire rate 99. If copies shared state
    // with the template, the second round would read those instead of 200 and 0.5.
    for (int copy = 0; copy < 3; ++copy) {
        SceneObject& ship = game.scene().copyOf(*heavy, nullptr);
        Health& health = *ship.findComponent<Health>();
        Gun& gun = *ship.child(0).findComponent<Gun>();
        EXPECT_EQ(health.hp, 200) << copy;
        EXPECT_FLOAT_EQ(gun.fireRate, 0.5f) << copy;
        EXPECT_EQ(gun.owner.get(), &health) << copy;
        ASSERT_TRUE(gun.projectile) << copy;
        EXPECT_EQ(gun.projectile->name(), "Bolt") << copy;
        // What one copy becomes in play is its own.
        health.hp = 1;
        gun.fireRate = 99.0f;
    }
}

TEST_F(SceneFileTest, EveryFieldKindReadsFromTheFile) {
    ASSERT_TRUE(game.engine.loadSceneNow("Everything")) << *game.engine.lastLoadError();
    auto& e = component<Everything>("Holder");
    EXPECT_TRUE(e.flag);
    EXPECT_EQ(e.count, -7);
    // 200 is above 127, so it fits a one-byte field only when that field is read as unsigned.
    EXPECT_EQ(e.small, 200);
    EXPECT_FLOAT_EQ(e.speed, 2.5f);
    EXPECT_EQ(e.label, "hello");
    EXPECT_EQ(e.direction, platform::Vec2(0, 1));
    EXPECT_EQ(e.offset, platform::Vec3(1, 2, 0));
    // A colour byte of 128 is divided by 255, which gives about 0.502. Dividing by 256 would give
    // 0.5 and fail.
    EXPECT_FLOAT_EQ(e.tint.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(e.tint.a, 128.0f / 255.0f);
    // One bit per layer number: layers 2, 3 and 5 give 4 + 8 + 32 = 44.
    EXPECT_EQ(e.mask.bits, (1u << 2) | (1u << 3) | (1u << 5));
    ASSERT_EQ(e.ramp.colorKeys.size(), 2u);
    EXPECT_EQ(e.ramp.colorKeys[1].color, (platform::Color{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(e.ramp.evaluate(1.0f).a, 0.0f);
    // A straight line from 0 to 1 would give 0.5 here, so 0.8 shows that the curve's shape was
    // read.
    EXPECT_FLOAT_EQ(e.curve.evaluate(0.5f), 0.8f);
    EXPECT_EQ(e.mood, Mood::Angry);
    EXPECT_EQ(e.switches, (std::vector<bool>{true, false, true}));

    ASSERT_EQ(e.waves.size(), 2u);
    EXPECT_EQ(e.waves[0].names, (std::vector<std::string>{"a", "b"}));
    EXPECT_FLOAT_EQ(e.waves[0].delay, 0.5f);
    // References are also resolved inside records in a list, not just in the component's own
    // fields.
    EXPECT_EQ(e.waves[0].spawnPoint.get(), &find("Later/Child"));
    ASSERT_TRUE(e.waves[1].enemy);
    EXPECT_EQ(e.waves[1].enemy->name(), "Heavy");
    EXPECT_EQ(e.boss.count, 1);
    EXPECT_EQ(e.boss.enemy, nullptr);

    // Forward references, to an object and to a component found by the field's type.
    EXPECT_EQ(e.target.get(), &find("Later/Child"));
    EXPECT_EQ(e.health.get(), &component<Health>("Later"));
    ASSERT_TRUE(e.spawn);
    EXPECT_EQ(e.spawn->name(), "Fighter");

    SceneObject& holder = find("Holder");
    EXPECT_EQ(holder.localScale, platform::Vec3(2, 2, 1));
    EXPECT_FALSE(holder.findComponent<Health>()->enabled());
}

TEST_F(SceneFileTest, DataFilesAreReadOnceAndSharedByEveryFieldThatNamesThem) {
    ASSERT_TRUE(game.engine.loadSceneNow("Catalogue")) << *game.engine.lastLoadError();
    auto& shelf = component<Catalogue>("Shelf");
    ASSERT_EQ(shelf.entries.size(), 3u);
    ASSERT_TRUE(shelf.entries[0] && shelf.entries[1]);
    EXPECT_EQ(shelf.entries[0]->rank, 3);
    EXPECT_EQ(shelf.entries[0]->title, "Alpha");
    ASSERT_TRUE(shelf.entries[0]->hull);
    EXPECT_EQ(shelf.entries[0]->hull->name(), "Fighter");
    EXPECT_EQ(shelf.entries[1]->title, "Beta");
    EXPECT_FALSE(shelf.entries[1]->hull);
    // The third entry names no card but keeps its slot, which is why the list still has a size of
    // 3.
    EXPECT_FALSE(shelf.entries[2]);
    // Compares addresses, not contents: a second read of the same file would give an equal card at
    // another address and fail.
    EXPECT_EQ(shelf.featured.get(), shelf.entries[0].get());
}

TEST_F(SceneFileTest, ReferencesAreSetBeforeAnyCreationHook) {
    ASSERT_TRUE(game.engine.loadSceneNow("Everything"));
    // The probe points back at an object earlier in the file, and its target points forwards at it.
    auto& probe = component<RefProbe>("Later/Child");
    EXPECT_EQ(probe.target.get(), &find("Holder"));
    // The pointer check above would pass even if references were filled in late. This flag is
    // written only by the probe's onCreate, so it records what the target was at that moment.
    EXPECT_TRUE(probe.targetSetAtCreate);
}

TEST_F(SceneFileTest, LevelsShareOneLayoutAndDifferInTheirOverrides) {
    ASSERT_TRUE(game.engine.loadSceneNow("Level1")) << *game.engine.lastLoadError();
    // A pointer, so that it can be aimed at the Waves object of Level2 after the second load.
    auto* waves = &component<Everything>("Level/Waves");
    EXPECT_EQ(waves->label, "level one");
    ASSERT_EQ(waves->waves.size(), 2u);
    EXPECT_EQ(waves->waves[1].count, 5);
    // The level's own waves name spawn points by scene paths; the layout's default names them
    // from the layout's root.
    EXPECT_EQ(waves->waves[1].spawnPoint.get(), &find("Level/SpawnB"));

    ASSERT_TRUE(game.engine.loadSceneNow("Level2")) << *game.engine.lastLoadError();
    waves = &component<Everything>("Level/Waves");
    // Level2 shows the layout's own label and single wave, so the overrides applied for Level1
    // have not leaked into the layout both scenes use.
    EXPECT_EQ(waves->label, "default");
    ASSERT_EQ(waves->waves.size(), 1u);
    EXPECT_EQ(waves->waves[0].spawnPoint.get(), &find("Level/SpawnA"));
    EXPECT_EQ(waves->target.get(), &find("Marker"));  // a path from the level scene's top
}

TEST_F(SceneFileTest, ButtonBindingCallsAnOperationWithItsIntArgument) {
    ASSERT_TRUE(game.engine.loadSceneNow("Buttons")) << *game.engine.lastLoadError();
    component<TestButton>("Canvas/Level3Button").click();
    // The click finds the target object, matches the component by type name and passes the
    // operation and integer on. LevelLoader records only "PlayLevel", so a single 3 means that
    // every link matched and the call was made once.
    EXPECT_EQ(component<LevelLoader>("Loader").levelsPlayed, (std::vector<int>{3}));
}

TEST_F(SceneFileTest, FileTemplateCopiesResolveTheirOwnReferences) {
    platform::TemplateRef fighter = platform::loadTemplate(folder, "ships/Fighter");
    game.build([](platform::Scene&) {});
    SceneObject& a = game.scene().copyOf(*fighter, platform::Vec3(1, 0, 0), platform::identityRotation());
    SceneObject& b = game.scene().copyOf(*fighter);
    EXPECT_EQ(a.name, "Fighter");
    EXPECT_EQ(a.position(), platform::Vec3(1, 0, 0));
    Gun* gunA = a.findChild("Gun")->findComponent<Gun>();
    Gun* gunB = b.findChild("Gun")->findComponent<Gun>();
    EXPECT_EQ(gunA->owner.get(), a.findComponent<Health>());
    EXPECT_EQ(gunB->owner.get(), b.findComponent<Health>());

    // A bolt names its own template; the reference keeps every template of the read alive.
    platform::TemplateRef bolt = gunA->projectile;
    // Lets go of the test's own handle on the ship template before the bolt is copied, so the copy
    // below relies on what the other references keep alive.
    fighter.reset();
    SceneObject& shot = game.scene().copyOf(*bolt);
    // The bolt's template refers to itself, and its copy must point at that same template object
    // and not at a duplicate.
    EXPECT_EQ(shot.findComponent<Gun>()->projectile.get(), bolt.get());
}

TEST_F(SceneFileTest, TemplateVariantOverridesTheTemplateItPlaces) {
    platform::TemplateRef heavy = platform::loadTemplate(folder, "ships/Heavy");
    game.build([](platform::Scene&) {});
    SceneObject& ship = game.scene().copyOf(*heavy);
    EXPECT_EQ(ship.name, "Heavy");
    EXPECT_EQ(ship.findComponent<Health>()->hp, 200);
    Gun* gun = ship.findChild("Gun")->findComponent<Gun>();
    EXPECT_FLOAT_EQ(gun->fireRate, 0.5f);
    // The owner must be the Health of this very copy, although the gun comes from the template
    // that Heavy places.
    EXPECT_EQ(gun->owner.get(), ship.findComponent<Health>());
}

TEST_F(SceneFileTest, BackgroundLoadWaitsForActivationThenBuilds) {
    ASSERT_TRUE(game.engine.loadSceneNow("Title"));
    // The load comes back already held: the test never sets the flag, it only clears it later.
    // Until then progress stops at 0.9 and Title stays active.
    auto load = game.engine.loadSceneInBackground("Fleet");
    game.framesUntil([&] { return load->progress() >= 0.9f; }, 8.0);
    ASSERT_FLOAT_EQ(load->progress(), 0.9f);
    // A few frames more, to show that the load keeps waiting and was not just about to finish.
    game.frames(3);
    EXPECT_EQ(game.engine.activeSceneName(), "Title");
    EXPECT_FALSE(load->isDone());

    load->activationHeld = false;
    game.frames(1);
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(game.engine.activeSceneName(), "Fleet");
    // References resolve in a background load as they do in a direct one.
    EXPECT_EQ(component<Gun>("Blue/Gun").owner.get(), &component<Health>("Base"));
}

}  // namespace
