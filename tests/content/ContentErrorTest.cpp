// Bad content: one clear message per fault, the load stopped, the running scene kept.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/sound/SoundSynth.h"
#include "content/TestComponents.h"
#include "game/GameComponents.h"
#include "platform/content/ContentCheck.h"
#include "platform/content/EngineComponents.h"
#include "platform/content/SceneListFile.h"
#include "platform/core/ContentError.h"
#include "services/AudioManager.h"
#include "support/TestGame.h"
#include "support/WasmSkips.h"

using namespace content_test;
using platform::ContentFolder;

namespace {

const std::string kBroken = fixtures() + "/broken";

std::string sceneFile(const std::string& name) {
    return kBroken + "/scenes/" + name + ".json";
}

// Gives each test its own component types and game, so log counts and the active scene start
// fresh; the layer name goes through a static call instead, outside both objects.
class ContentErrorTest : public ::testing::Test {
  protected:
    ContentErrorTest() {
        registerTestComponents(types);
        platform::Layers::setName(2, "Enemy");
    }

    /// The message of the ContentError that reading scene `name` throws, or "" when it loads.
    std::string errorOf(const std::string& name) {
        // Only ContentError is turned into text; an exception of another type escapes and fails
        // the test. prepare() is called on the source directly, so the engine's running scene
        // plays no part here.
        try {
            platform::FileSceneSource(ContentFolder{kBroken, &types}, name).prepare();
        } catch (const platform::ContentError& e) {
            return e.what();
        }
        return "";
    }

    platform::ComponentTypes types;
    testing_support::TestGame game;
};

// The scene name doubles as the file name, so the expected text is completed at compare time:
// WrongType becomes ".../scenes/WrongType.json: Ship/Gun: ...".
struct ErrorCase {
    const char* scene;
    std::string message;  // after "<file>: "
};

TEST_F(ContentErrorTest, EachFaultStopsTheLoadWithOneMessageNamingFileObjectAndField) {
    const std::string templates = kBroken + "/templates/";
    // Messages about a field run from the object's path to the component and field, with
    // zero-based indexes for list entries: waves[1] is the second wave. A fault that belongs to no
    // object, such as physicsStep, leaves the path out. The texts for absent template and data
    // files include the full path that was looked for, hence the kBroken pieces.
    const std::vector<ErrorCase> cases = {
        {"UnknownComponent", "Ship/Gun: unknown component type \"Gunn\""},
        {"UnknownField", "Ship/Gun: Gun.fireRat: no such field (Gun has fireRate, owner, projectile)"},
        {"WrongType", "Ship/Gun: Gun.fireRate: expected a number, got \"fast\""},
        {"WrongNestedType", "Waves: Everything.waves[1].count: expected a whole number, got 2.5"},
        {"BadGradientKey", "E: Everything.ramp.colorKeys[1].time: expected a number, got \"late\""},
        {"UnknownRecordField",
         "Waves: Everything.boss.cuont: no such field (the record has count, delay, names, enemy, "
         "spawnPoint)"},
        {"DanglingRef", "Ship/Gun: Gun.owner: no object at \"Ship/Nobody\""},
        {"RefWithoutComponent", "Ship/Gun: Gun.owner: \"Ship\" has no Health component"},
        {"MissingTemplate",
         "Fleet: template \"ships/Nope\" not found (no file " + templates + "ships/Nope.json)"},
        {"MissingFieldTemplate",
         "Gun: Gun.projectile: template \"shots/Nope\" not found (no file " + templates + "shots/Nope.json)"},
        {"UnsafeTemplateName",
         "template: expected a template name such as \"ships/Falcon\", got \"../../../etc/passwd\""},
        {"BadOverridePath", "Red: overrides: no object at \"Turret\" in the template"},
        {"BadOverrideComponent", "Red: overrides: no Gun component to override"},
        {"BadLayer", "Ship: layer: no layer named \"Enmy\" (layers are named in scenes.json)"},
        {"UnknownObjectKey", "Ship: unknown key \"postion\""},
        {"SlashInName", "Ship: name: expected a non-empty name without '/', got \"Left/Gun\""},
        {"BadEnum", "E: Everything.mood: expected one of \"Calm\", \"Angry\", got \"Sleepy\""},
        {"BadPhysicsStep", "physicsStep: expected seconds, more than 0 and at most 0.1, got 0"},
        {"MissingData", "Shelf: Catalogue.featured: data file \"cards/Nope\" not found (no file " + kBroken +
                            "/data/cards/Nope.json)"},
    };
    // Compares whole strings, so a second fault appended to the text or a changed hint, such as
    // the list of known fields, fails the case.
    for (const ErrorCase& c : cases)
        EXPECT_EQ(errorOf(c.scene), sceneFile(c.scene) + ": " + c.message) << c.scene;
}

TEST_F(ContentErrorTest, FaultsInsideTemplatesNameTheTemplateFile) {
    const std::string templates = kBroken + "/templates/";
    // The scene itself is only the way in: the message must start with the template or data file
    // that holds the fault, since that is the file to edit.
    EXPECT_EQ(errorOf("UsesBrokenTemplate"),
              templates + "ships/Broken.json: Broken/Gun: Gun.fireRate: expected a number, got [1]");
    EXPECT_EQ(errorOf("BadData"),
              kBroken + "/data/cards/Bad.json: Bad.titel: no such field (the record has rank, title, hull)");
    EXPECT_EQ(errorOf("PlacementLoop"),
              templates + "Loop.json: Loop: template \"Loop\" places itself, directly or through others");
}

TEST_F(ContentErrorTest, BadJsonNamesTheFileAndWhere) {
    const std::string message = errorOf("BadJson");
    // rfind with position 0 can match only at the very start, so this is a starts-with test. The
    // parser's own wording after the prefix stays open apart from the line number.
    EXPECT_EQ(message.rfind(sceneFile("BadJson") + ": bad JSON: ", 0), 0u) << message;
    EXPECT_NE(message.find("line 1"), std::string::npos) << message;
}

TEST_F(ContentErrorTest, BadSceneLoadedAtOnceKeepsTheRunningScene) {
    // Keeper marks the running scene: finding it after the failed load shows that its objects
    // survived, not just the scene's name.
    game.build([](platform::Scene& s) { s.createObject("Keeper"); }, "Before");
    game.engine.scenes().add("WrongType", std::make_shared<platform::FileSceneSource>(
                                              ContentFolder{kBroken, &types}, "WrongType"));
    EXPECT_FALSE(game.engine.loadSceneNow("WrongType"));
    const std::string expected =
        sceneFile("WrongType") + ": Ship/Gun: Gun.fireRate: expected a number, got \"fast\"";
    EXPECT_EQ(game.engine.lastLoadError(), expected);
    // Exactly one log entry: the fault must not be logged a second time on its way to
    // lastLoadError.
    EXPECT_EQ(game.log.countContaining(platform::LogLevel::Error, expected), 1);
    EXPECT_EQ(game.engine.activeSceneName(), "Before");
    EXPECT_NE(game.scene().find("Keeper"), nullptr);
}

TEST_F(ContentErrorTest, BadSceneLoadedInBackgroundIsLoggedAndTheSceneStays) {
    game.build([](platform::Scene& s) { s.createObject("Keeper"); }, "Before");
    game.engine.scenes().add("DanglingRef", std::make_shared<platform::FileSceneSource>(
                                                ContentFolder{kBroken, &types}, "DanglingRef"));
    auto load = game.engine.loadSceneInBackground("DanglingRef");
    // Releases the hold on activation, so the old scene stays active below because the load failed
    // and not because the new one was waiting to be let in.
    load->activationHeld = false;
    game.framesUntil([&] { return load->failed(); }, 8.0);
    EXPECT_TRUE(load->failed());
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(game.log.countContaining(platform::LogLevel::Error, "Gun.owner: no object at \"Ship/Nobody\""),
              1);
    EXPECT_EQ(game.engine.activeSceneName(), "Before");
    EXPECT_NE(game.scene().find("Keeper"), nullptr);
}

TEST_F(ContentErrorTest, SceneListFaults) {
    const std::string dir = game.dataDir();
    ContentFolder folder{dir, &types};
    // Rewrites scenes.json and loads it into a new SceneList, so scenes of an earlier call cannot
    // count as duplicates in a later one. The file is closed before the load because text still in
    // the stdio buffer would not be read.
    auto errorFor = [&](const std::string& text) -> std::string {
        FILE* f = std::fopen((dir + "/scenes.json").c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
        try {
            platform::SceneList list;
            platform::loadSceneList(folder, list);
        } catch (const platform::ContentError& e) {
            return e.what();
        }
        return "";
    };
    const std::string file = dir + "/scenes.json: ";
    // Level2 wants index 3, one more than its number, but stands at 1. Level0 at index 1 in the
    // last case agrees with the same sum, 0 + 1.
    EXPECT_EQ(errorFor(R"({"scenes": ["Menu", "Level2"]})"),
              file + "scenes: \"Level2\" stands at build index 1; level 2 must stand at 3");
    EXPECT_EQ(errorFor(R"({"scenes": ["Menu", "Menu"]})"), file + "scenes: scene \"Menu\" is listed twice");
    EXPECT_EQ(errorFor(R"({"scenes": ["../Menu"]})"),
              file + "scenes: expected a scene name, got \"../Menu\"");
    EXPECT_EQ(errorFor(R"({"layers": {"A": 3, "B": 3}})"), file + "layers.B: layer 3 is already \"A\"");
    EXPECT_EQ(errorFor(R"({"layers": {"A": 32}})"),
              file + "layers.A: expected a layer number 1..31 (0 is \"Default\"), got 32");
    EXPECT_EQ(errorFor(R"({"scenes": ["Title", "Level0"]})"), "");
}

TEST_F(ContentErrorTest, ContentCheckReportsEveryBadFile) {
    platform::ContentReport report = platform::checkContent(ContentFolder{kBroken, &types});
    // Every scene file is bad. Two broken templates are also used by scenes: their fault is
    // reported once, naming the template file.
    EXPECT_EQ(report.scenes, 23);
    EXPECT_EQ(report.templates, 3);
    EXPECT_EQ(report.errors.size(), 23u) << ::testing::PrintToString(report.errors);
    const std::string brokenTemplate =
        kBroken + "/templates/ships/Broken.json: Broken/Gun: Gun.fireRate: expected a number, got [1]";
    EXPECT_EQ(std::count(report.errors.begin(), report.errors.end(), brokenTemplate), 1);
    for (const std::string& error : report.errors) EXPECT_EQ(error.rfind(kBroken + "/", 0), 0u) << error;
}

TEST_F(ContentErrorTest, ContentCheckPassesOnTheGamesContent) {
    // Hides the fixture's member of the same name, so the test components registered there cannot
    // make unknown types in the game's content pass.
    platform::ComponentTypes types;
    platform::registerEngineComponents(types);
    game::registerGameComponents(types);
    app::registerClipNames(types);  // as the game's check-content command does
    platform::ContentReport report =
        platform::checkContent(ContentFolder{QUORVANE_SOURCE_DIR "/content", &types});
    EXPECT_TRUE(report.errors.empty()) << ::testing::PrintToString(report.errors);
    // Guards against a pass over an empty or wrong folder; adding or removing a scene changes this
    // number.
    EXPECT_EQ(report.scenes, 10);
}

TEST_F(ContentErrorTest, EverySoundTheGamePlaysHasAClipTheFrontEndMakes) {
    // The check holds a scene's sounds to the game's list; the list must hold only sounds with a recipe.
    for (std::string_view sound : game::kSoundNames) EXPECT_GT(app::synthesizedFrames(sound), 0u) << sound;
}

TEST_F(ContentErrorTest, CheckContentCommandExitsNonZeroOnBadContent) {
    SKIP_WITHOUT_PROCESSES();
    const std::string binary = QUORVANE_BINARY;
    const std::string quiet = " >/dev/null 2>&1";
    // The zero result also shows that the program starts; without it, the non-zero result below
    // could come from a command that never ran.
    EXPECT_EQ(std::system((binary + " check-content " QUORVANE_SOURCE_DIR "/content" + quiet).c_str()), 0);
    EXPECT_NE(std::system((binary + " check-content " + kBroken + quiet).c_str()), 0);
}

}  // namespace
