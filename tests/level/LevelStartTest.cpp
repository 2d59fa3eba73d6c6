// Level start-up and the level driver: the ship is spawned from the equipped template, wired to
// the level, held until the dialogue ends, and the waves wait for it too.
#include <gtest/gtest.h>

#include "blocks/FirePowerBlock.h"
#include "blocks/HeartBlock.h"
#include "blocks/SpeedBlock.h"
#include "level/DialogueScreen.h"
#include "level/GameManager.h"
#include "level/SpawnPlayer.h"
#include "level/WaveSystem.h"
#include "level/WinPanel.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Joystick.h"
#include "platform/view/FollowCamera.h"
#include "save/PurchaseShipsManager.h"
#include "ship/DiePlayer.h"
#include "ship/PlayerMovement.h"
#include "ship/Shoot.h"
#include "ship/ShootEvent.h"
#include "support/TestGame.h"

using namespace platform;
using namespace game;
using testing_support::TestGame;

namespace {

TemplateRef shipTemplate(const std::string& name, bool withInactiveGun = false) {
    return Template::make(name, [withInactiveGun](SceneObject& root) {
        root.localPosition = Vec3(0, -3, 0);
        root.addComponent<Rigidbody>().bodyType = BodyType::Kinematic;
        auto& movement = root.addComponent<PlayerMovement>();
        movement.ship = root;
        movement.min_move_speed = 100;
        movement.max_move_speed = 300;
        root.addComponent<SpeedBlock>();
        root.addComponent<FirePowerBlock>();
        root.addComponent<HeartBlock>();
        root.addComponent<DiePlayer>();
        root.addComponent<Shoot>();
        root.createChild("left").addComponent<Shoot>();
        if (withInactiveGun) {
            auto& spare = root.createChild("spare");
            spare.addComponent<Shoot>();
            spare.setSwitchedOn(false);
        }
    });
}

struct LevelStart : ::testing::Test {
    TestGame game;
    SpawnPlayer* spawn = nullptr;
    GameManager* driver = nullptr;
    WaveSystem* waves = nullptr;
    DialogueScreen* dialogue = nullptr;
    FollowCamera* camera = nullptr;
    Button* dash = nullptr;
    ShootEvent* fire = nullptr;
    SceneObject* lose = nullptr;
    SceneObject* win = nullptr;
    SceneObject* spawnPoint = nullptr;

    void start(std::vector<std::string> messages, std::vector<TemplateRef> ships) {
        game.build([&](Scene& s) {
            camera = &s.createObject("vCam").addComponent<FollowCamera>();
            auto& ui = s.createObject("controls");
            ui.addComponent<UiRect>();
            ui.addComponent<PanelGroup>();
            auto& stick = s.createObject("joystick", &ui);
            stick.addComponent<UiRect>();
            auto& joystick = stick.addComponent<Joystick>();
            dash = &s.createObject("dash", &ui).addComponent<Button>();
            fire = &s.createObject("fire", &ui).addComponent<ShootEvent>();
            auto& overlay = s.createObject("overlay");
            overlay.setSwitchedOn(false);
            s.createObject("bar1", &overlay).addComponent<UiRect>();
            s.createObject("bar2", &overlay).addComponent<UiRect>();
            auto& text = s.createObject("text", &overlay).addComponent<Text>();
            dialogue = &s.createObject("dialogue").addComponent<DialogueScreen>();
            dialogue->gameControlUI = ui;
            dialogue->dialogueScreen = overlay;
            dialogue->cinematicBar1 = *overlay.findChild("bar1");
            dialogue->cinematicBar2 = *overlay.findChild("bar2");
            dialogue->dialogueText = text;
            dialogue->messageTime = 1.0f;
            dialogue->messages = messages;
            lose = &s.createObject("lose");
            lose->setSwitchedOn(false);
            win = &s.createObject("win");
            win->setSwitchedOn(false);
            win->addComponent<WinPanel>();
            auto& driverObject = s.createObject("driver");
            driver = &driverObject.addComponent<GameManager>();
            waves = &driverObject.addComponent<WaveSystem>();
            driver->dialogueScreen = dialogue;
            spawnPoint = &s.createObject("spawn");
            spawnPoint->localPosition = Vec3(5, 5, 0);
            spawn = &spawnPoint->addComponent<SpawnPlayer>();
            spawn->_camera = camera;
            spawn->joystick = &joystick;
            spawn->dashButton = dash;
            spawn->shootEventInstance = fire;
            spawn->loseScreen = *lose;
            spawn->winScreen = *win;
            spawn->gameManagerInstance = driver;
            spawn->playerPrefabs = ships;
        });
        game.frames(1);
    }
    SceneObject& ship() { return *SpawnPlayer::player; }
    PlayerMovement& movement() { return *ship().findComponent<PlayerMovement>(); }
};

}  // namespace

TEST_F(LevelStart, TheEquippedShipIsSpawnedUnderTheStartUpAndWiredToTheLevel) {
    PurchaseShipsManager::equippedShipId() = 1;
    start({"hello"}, {shipTemplate("Falcon"), shipTemplate("Viper", true)});
    ASSERT_TRUE(SpawnPlayer::player);
    EXPECT_EQ(ship().name, "Viper");
    EXPECT_EQ(ship().parent(), spawnPoint);
    EXPECT_EQ(ship().position(), Vec3(5, 2, 0)) << "the template's own placement, relative to the start-up";
    EXPECT_EQ(camera->followTarget.get(), &ship());
    EXPECT_TRUE(movement().joystick);
    EXPECT_EQ(ship().findComponent<DiePlayer>()->loseScreen.get(), lose);
    EXPECT_EQ(win->findComponent<WinPanel>()->player.get(), &ship());
    EXPECT_EQ(driver->playerMovementInstance.get(), &movement());
    ASSERT_EQ(fire->shootInstances.size(), 2u) << "the inactive spare gun does not answer the fire button";
    EXPECT_EQ(fire->shootInstances[0].get(), ship().findComponent<Shoot>()) << "the root's own gun first";
}

TEST_F(LevelStart, AnUnknownEquippedShipFliesShipZeroWithAWarning) {
    PurchaseShipsManager::equippedShipId() = 7;
    start({}, {shipTemplate("Falcon"), shipTemplate("Viper")});
    ASSERT_TRUE(SpawnPlayer::player);
    EXPECT_EQ(ship().name, "Falcon");
    EXPECT_EQ(game.log.countContaining(LogLevel::Warning, "ship id 7"), 1);
}

TEST_F(LevelStart, NeverLoadedShipRecordSpawnsTheFirstTemplate) {
    start({}, {shipTemplate("Falcon"), shipTemplate("Viper")});
    EXPECT_EQ(ship().name, "Falcon");
}

TEST_F(LevelStart, TheShipAndTheWavesWaitForTheDialogueHoweverLongItLasts) {
    start({"one", "two", "three"}, {shipTemplate("Falcon")});
    EXPECT_FALSE(waves->enabled()) << "switched off when the driver was created";
    const Vec3 before = ship().position();
    game.physicsSteps(100);
    EXPECT_EQ(ship().position(), before) << "not steered while held";
    dash->click();
    EXPECT_FALSE(movement().is_dashing()) << "the dash button does nothing while held";
    EXPECT_FALSE(waves->enabled());
    game.seconds(3.0);
    game.frames(1);
    EXPECT_TRUE(movement().can_move);
    EXPECT_TRUE(waves->enabled());
    game.physicsSteps(10);
    EXPECT_GT(ship().position().y, before.y) << "released: flies straight up at its minimum speed";
    dash->click();
    EXPECT_TRUE(movement().is_dashing()) << "the dash button was bound to the ship's Dash";
}

TEST_F(LevelStart, StartGameWhileWaitingStartsASecondSequenceThatChangesNothingFurther) {
    start({"one"}, {shipTemplate("Falcon")});
    driver->StartGame();
    EXPECT_EQ(game.scene().sequences().runningCount(), 3u) << "two driver waits beside the dialogue";
    game.seconds(1.0);
    game.frames(1);
    EXPECT_TRUE(waves->enabled());
    EXPECT_TRUE(movement().can_move);
    EXPECT_EQ(game.log.countContaining(LogLevel::Error, ""), 0);
}
