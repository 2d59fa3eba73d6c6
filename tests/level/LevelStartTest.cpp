// Level start-up and the level driver: the ship is spawned from the equipped template, wired to
// the level, held until the dialogue ends, and the waves wait for it too.
#include <gtest/gtest.h>

#include "level/DialogueScreen.h"
#include "level/GameManager.h"
#include "level/SpawnPlayer.h"
#include "level/WaveSystem.h"
#include "level/WinPanel.h"
#include "platform/ui/Joystick.h"
#include "platform/view/FollowCamera.h"
#include "save/PurchaseShipsManager.h"
#include "ship/DiePlayer.h"
#include "ship/PlayerMovement.h"
#include "ship/Shoot.h"
#include "ship/ShootEvent.h"
#include "support/GameGraphs.h"
#include "support/ShippedContent.h"
#include "support/TestGame.h"

using namespace platform;
using namespace game;
using testing_support::TestGame;

namespace {

// A ship placed below its start-up, with a gun on its root beside the one on its hull (and a
// spare one switched off).
TemplateRef shipTemplate(const std::string& name, bool withInactiveGun = false) {
    // The usual ship ends up with two guns, this one on the hull and the one that extra adds to
    // the root. With withInactiveGun there are three, of which two are switched on.
    std::vector<testing_support::GunSpot> guns{{{-0.3f, 0.5f}}};
    if (withInactiveGun) guns.push_back({{0.3f, 0.5f}, false});
    return testing_support::shipTemplate({.name = name,
                                          .position = {0, -3},
                                          .body = BodyType::Kinematic,
                                          .minMoveSpeed = 100,
                                          .maxMoveSpeed = 300,
                                          .guns = guns,
                                          .extra = [](SceneObject& root) { root.addComponent<Shoot>(); }});
}

// Holds the parts of a minimal level, wired by hand. The scene owns the objects, and start() sets
// the pointers anew each time, so a test may start several levels in a row but must not keep
// pointers from an earlier one.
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

    // Builds the level and runs one frame, in which the ship is spawned and the dialogue opens.
    // Anything the spawn reads, such as the equipped ship id, has to be set before this call. The
    // ships are given in id order.
    void start(std::vector<std::string> messages, std::vector<TemplateRef> ships) {
        game.build([&](Scene& s) {
            camera = &s.createObject("vCam").addComponent<FollowCamera>();
            auto& ui = s.createObject("controls");
            ui.addComponent<UiRect>();
            // The controls carry a rect and a group because the dialogue takes this object as its
            // gameControlUI, which it hides and brings back.
            ui.addComponent<PanelGroup>();
            auto& stick = s.createObject("joystick", &ui);
            stick.addComponent<UiRect>();
            auto& joystick = stick.addComponent<Joystick>();
            dash = &s.createObject("dash", &ui).addComponent<Button>();
            fire = &s.createObject("fire", &ui).addComponent<ShootEvent>();
            auto& overlay = s.createObject("overlay");
            // Starts switched off; the dialogue turns it on when it opens.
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
            // One second a message, so a dialogue of three messages holds the ship for three
            // seconds.
            dialogue->messageTime = 1.0f;
            dialogue->messages = messages;
            lose = &s.createObject("lose");
            // Both end panels start switched off, yet the spawn still has to hand the ship or the
            // panel reference across to them.
            lose->setSwitchedOn(false);
            win = &s.createObject("win");
            win->setSwitchedOn(false);
            win->addComponent<WinPanel>();
            auto& driverObject = s.createObject("driver");
            driver = &driverObject.addComponent<GameManager>();
            // On the same object as the GameManager, which holds the waves back until the dialogue
            // is over.
            waves = &driverObject.addComponent<WaveSystem>();
            driver->dialogueScreen = dialogue;
            spawnPoint = &s.createObject("spawn");
            // Away from the origin, so that a ship placed in world space instead of relative to
            // this point would be noticed.
            spawnPoint->localPosition = Vec3(5, 5, 0);
            spawn = &spawnPoint->addComponent<SpawnPlayer>();
            spawn->_camera = camera;
            spawn->joystick = &joystick;
            spawn->dashButton = dash;
            spawn->shootEventInstance = fire;
            spawn->loseScreen = *lose;
            spawn->winScreen = *win;
            // Gives the spawn the driver, so that it can pass on the new ship's movement, which
            // the driver releases after the dialogue.
            spawn->gameManagerInstance = driver;
            spawn->playerPrefabs = ships;
        });
        game.frames(1);
    }
    // Usable only after start() has spawned a ship, since it dereferences the static player
    // reference.
    SceneObject& ship() { return *SpawnPlayer::player; }
    PlayerMovement& movement() { return *ship().findComponent<PlayerMovement>(); }
};

}  // namespace

TEST_F(LevelStart, TheEquippedShipIsSpawnedUnderTheStartUpAndWiredToTheLevel) {
    // Ids count from zero, so 1 picks the second template, Viper. It is set first because the
    // spawn reads it during start().
    PurchaseShipsManager::equippedShipId() = 1;
    start({"hello"}, {shipTemplate("Falcon"), shipTemplate("Viper", true)});
    ASSERT_TRUE(SpawnPlayer::player);
    EXPECT_EQ(ship().name, "Viper");
    EXPECT_EQ(ship().parent(), spawnPoint);
    // The start-up stands at (5, 5, 0) and the template at (0, -3), which adds up to (5, 2, 0).
    EXPECT_EQ(ship().position(), Vec3(5, 2, 0)) << "the template's own placement, relative to the start-up";
    EXPECT_EQ(camera->followTarget.get(), &ship());
    EXPECT_TRUE(movement().joystick);
    EXPECT_EQ(ship().findComponent<DiePlayer>()->loseScreen.get(), lose);
    EXPECT_EQ(win->findComponent<WinPanel>()->player.get(), &ship());
    EXPECT_EQ(driver->playerMovementInstance.get(), &movement());
    // Viper carries three guns here: one on the root, one on the hull and the spare. Asserting the
    // size first also keeps the index below within the list.
    ASSERT_EQ(fire->shootInstances.size(), 2u) << "the inactive spare gun does not answer the fire button";
    EXPECT_EQ(fire->shootInstances[0].get(), ship().findComponent<Shoot>()) << "the root's own gun first";
}

// The shipped ships, each equipped in turn: every part the start-up wires is there, and every
// gun the ship carries answers the fire button.
TEST_F(LevelStart, EachShippedShipIsSpawnedWithEveryPartWiredAndAllItsGunsOnTheFireButton) {
    // The order matters: the position of a name in this list is the id that equips it.
    const char* names[] = {"Falcon", "Viper", "Titan"};
    std::vector<TemplateRef> ships;
    for (const char* name : names)
        ships.push_back(testing_support::shippedTemplate(game, std::string("ships/") + name));
    // The same templates serve three levels in turn, each start() building a new scene in the same
    // game.
    for (int id = 0; id < static_cast<int>(std::size(names)); ++id) {
        PurchaseShipsManager::equippedShipId() = id;
        start({"hello"}, ships);
        ASSERT_TRUE(SpawnPlayer::player) << names[id];
        EXPECT_EQ(ship().name, names[id]);
        EXPECT_EQ(camera->followTarget.get(), &ship()) << names[id];
        EXPECT_TRUE(movement().joystick) << names[id];
        EXPECT_EQ(ship().findComponent<DiePlayer>()->loseScreen.get(), lose) << names[id];
        EXPECT_EQ(driver->playerMovementInstance.get(), &movement()) << names[id];
        std::vector<Shoot*> guns;
        ship().findAllInChildren(guns, true);
        ASSERT_FALSE(guns.empty()) << names[id];
        // Must hold before the loop compares gun by gun, as the loop takes its range from guns but
        // indexes the button's list as well.
        ASSERT_EQ(fire->shootInstances.size(), guns.size()) << names[id];
        for (std::size_t i = 0; i < guns.size(); ++i)
            EXPECT_EQ(fire->shootInstances[i].get(), guns[i]) << names[id] << " gun " << i;
        EXPECT_EQ(game.log.countContaining(LogLevel::Error, "SpawnPlayer"), 0) << names[id];
    }
}

TEST_F(LevelStart, AnUnknownEquippedShipFliesShipZeroWithAWarning) {
    // Only ids 0 and 1 exist here, so 7 lies outside the list. The spawn falls back to the first
    // ship and names the bad id in one warning.
    PurchaseShipsManager::equippedShipId() = 7;
    start({}, {shipTemplate("Falcon"), shipTemplate("Viper")});
    ASSERT_TRUE(SpawnPlayer::player);
    EXPECT_EQ(ship().name, "Falcon");
    EXPECT_EQ(game.log.countContaining(LogLevel::Warning, "ship id 7"), 1);
}

TEST_F(LevelStart, NeverLoadedShipRecordSpawnsTheFirstTemplate) {
    // No equipped id is set before the start, unlike in the tests above, and the first template is
    // still the one that flies.
    start({}, {shipTemplate("Falcon"), shipTemplate("Viper")});
    EXPECT_EQ(ship().name, "Falcon");
}

TEST_F(LevelStart, TheShipAndTheWavesWaitForTheDialogueHoweverLongItLasts) {
    start({"one", "two", "three"}, {shipTemplate("Falcon")});
    EXPECT_FALSE(waves->enabled()) << "switched off when the driver was created";
    // Taken while the ship is held. It serves twice: the position must match it exactly during the
    // dialogue, and y must exceed it after the release.
    const Vec3 before = ship().position();
    // These steps stay within the three seconds of dialogue, so the hold is still on when the
    // position is compared.
    game.physicsSteps(100);
    EXPECT_EQ(ship().position(), before) << "not steered while held";
    // The same click is repeated after the release. Without that second click, a button that was
    // never bound would pass as one that is held back.
    dash->click();
    EXPECT_FALSE(movement().is_dashing()) << "the dash button does nothing while held";
    EXPECT_FALSE(waves->enabled());
    game.seconds(3.0);
    // One more frame gives the driver's waiting sequence a turn after the dialogue has ended.
    game.frames(1);
    EXPECT_TRUE(movement().can_move);
    EXPECT_TRUE(waves->enabled());
    game.physicsSteps(10);
    // No stick is pulled in this test, so the climb comes from the ship's own minimum speed, set
    // to 100 in the template.
    EXPECT_GT(ship().position().y, before.y) << "released: flies straight up at its minimum speed";
    dash->click();
    EXPECT_TRUE(movement().is_dashing()) << "the dash button was bound to the ship's Dash";
}

TEST_F(LevelStart, StartGameWhileWaitingStartsASecondSequenceThatChangesNothingFurther) {
    start({"one"}, {shipTemplate("Falcon")});
    // The driver is already waiting since its own start. This call adds a second wait, which makes
    // three running sequences with the dialogue's.
    driver->StartGame();
    EXPECT_EQ(game.scene().sequences().runningCount(), 3u) << "two driver waits beside the dialogue";
    // The single message lasts one second. Both waits then end and release the same ship and
    // waves, so the second release must leave them switched on.
    game.seconds(1.0);
    game.frames(1);
    EXPECT_TRUE(waves->enabled());
    EXPECT_TRUE(movement().can_move);
    EXPECT_EQ(game.log.countContaining(LogLevel::Error, ""), 0);
}
