// Content that once crashed, hung or exhausted the game while the check let it through: each is
// now refused by the check and the loader alike, with one message naming file, object and field.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/sound/SoundSynth.h"
#include "game/GameComponents.h"
#include "platform/content/ContentCheck.h"
#include "platform/content/EngineComponents.h"
#include "platform/content/SceneListFile.h"
#include "platform/content/SceneTree.h"
#include "platform/core/ContentError.h"
#include "platform/core/Layers.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestGame.h"
#include "support/WasmSkips.h"

namespace fs = std::filesystem;
using platform::ContentFolder;

namespace {

/// A content folder in the test's data folder with the shipped templates and data and the game's types.
class HostileContentTest : public ::testing::Test {
  protected:
    // Sets up the folder in the body, not in an initialiser list, because its path comes from game
    // and it keeps a pointer to types. Since types is declared before folder, it also outlives it.
    HostileContentTest() {
        platform::registerEngineComponents(types);
        game::registerGameComponents(types);
        app::registerClipNames(types);
        folder = ContentFolder{game.dataDir() + "/content", &types};
        fs::create_directories(folder.root / "scenes");
        // Links instead of copies, made absolute because a relative link target is resolved from
        // the folder holding the link. Whatever is written below templates goes through the link
        // into the source tree, so a test that writes templates needs another root or must remove
        // the link first.
        fs::create_directory_symlink(fs::absolute(QUORVANE_SOURCE_DIR "/content/templates"),
                                     folder.root / "templates");
        fs::create_directory_symlink(fs::absolute(QUORVANE_SOURCE_DIR "/content/data"), folder.root / "data");
        // The shipped layer names, and one scene.
        const ContentFolder shipped{QUORVANE_SOURCE_DIR "/content", &types};
        std::string layers;
        // Sets each name in Layers and builds the same pairs as JSON: a layer 8 called "Foe"
        // becomes "Foe": 8, with a comma before all but the first. errorOf does not call
        // loadSceneList, hence the names set here directly.
        for (const auto& [number, name] : platform::readSceneListFile(shipped).layers) {
            platform::Layers::setName(number, name);
            layers += (layers.empty() ? "" : ", ") + ("\"" + name + "\": " + std::to_string(number));
        }
        write(folder.root / "scenes.json", R"({"scenes": ["Hostile"], "layers": {)" + layers + "}}");
    }

    void write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        // The temporary stream replaces earlier text and closes at the end of the statement, so
        // the file is complete before the caller reads it.
        std::ofstream(file) << text;
    }

    /// The message of reading scene `name` written as `text`, or "" when it loads.
    std::string errorOf(const std::string& name, const std::string& text) {
        write(folder.sceneFile(name), text);
        try {
            platform::FileSceneSource(folder, name).prepare();
        } catch (const platform::ContentError& e) {
            return e.what();
        }
        return "";
    }

    /// The message of reading scene `name` as it stands, or "" when it loads.
    std::string errorOfFile(const std::string& name) {
        // Writes nothing first: the file may be a pipe, where opening it for writing would wait
        // for a reader, or a link to a device.
        try {
            platform::FileSceneSource(folder, name).prepare();
        } catch (const platform::ContentError& e) {
            return e.what();
        }
        return "";
    }

    static std::string scene(const std::string& objects) { return R"({"objects": [)" + objects + "]}"; }

    /// A label placed with `text`.
    static std::string label(const std::string& text) {
        // The text goes into the JSON unescaped, so it must hold no bare quotes or backslashes.
        // The key "." addresses the template's own top object.
        return R"({"template": "ui/Label", "overrides": {".": {"Text": {"text": ")" + text + R"("}}}})";
    }

    static std::string repeat(const std::string& part, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += part;
        return text;
    }

    // Puts depth objects around a leaf, each adding two JSON levels: an object and its children
    // list. nested(70) inside scene() therefore opens 2 + 140 + 1 = 143 levels, under the 160
    // allowed for values, so the limit of 64 object levels is the one it meets; nested(10000) goes
    // past the value limit.
    static std::string nested(int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += R"({"name": "N", "children": [)";
        text += R"({"name": "Leaf"})";
        for (int i = 0; i < depth; ++i) text += "]}";
        return text;
    }

    /// The path of the object whose children would stand at depth 65: "N/N/.../N", 64 of them.
    static std::string deepPath() {
        std::string path = "N";
        for (int i = 1; i < 64; ++i) path += "/N";
        return path;
    }

    testing_support::TestGame game;
    platform::ComponentTypes types;
    ContentFolder folder;
};

// Shared by two tables: the first compares the message whole, the second only its start, so
// entries there may stop in the middle of a list of names.
struct HostileCase {
    const char* what;
    std::string text;
    std::string message;  // after "<file>: "
};

TEST_F(HostileContentTest, EachIsRefusedWithOneMessageNamingFileObjectAndField) {
    // Numbers out of range appear in the messages as the parser holds them, not as written: 1e11
    // prints as 100000000000.0 and 1e20 as 1e+20. Those too large for a double never become values
    // and are quoted as typed. Two cases sit exactly one past their limit: nine enemies against
    // eight, and 2001 characters against 2000.
    const std::vector<HostileCase> cases = {
        {"nesting that overflowed the stack", scene(nested(10000)), "values nest deeper than 160 levels"},
        {"objects nested too deep", scene(nested(70)), deepPath() + ": children nest deeper than 64 levels"},
        {"a number too large for a double", scene(R"({"name": "Big", "position": [1e999, 0]})"),
         "bad JSON: number overflow parsing '1e999'"},
        {"an exponent too large for a double", scene(R"({"name": "Big", "scale": [554E77777777, 1]})"),
         "bad JSON: number overflow parsing '554E77777777'"},
        {"a wave square drawn with the most negative int",
         scene(R"({"name": "Waves", "components": [{"type": "WaveSystem", "threshold": -2147483648}]})"),
         "Waves: WaveSystem.threshold: -2147483648 is out of range (0..1000)"},
        {"a spawn square that overflows",
         scene(R"({"name": "Waves", "components": [{"type": "WaveSystem", "range": -2147483648}]})"),
         "Waves: WaveSystem.range: -2147483648 is out of range (0..1000)"},
        {"an enemy that allocates ten million detection slots",
         scene(
             R"({"template": "enemies/Drifter", "overrides": {".": {"EnemyAI": {"captureAmount": 10000000}}}})"),
         "Drifter: EnemyAI.captureAmount: 10000000 is out of range (0..64)"},
        {"a particle system of a billion particles",
         scene(R"({"name": "Fx", "components": [{"type": "Particles", "maxParticles": 1000000000}]})"),
         "Fx: Particles.maxParticles: 1000000000 is out of range (0..1000)"},
        {"a wave of too many kinds of enemy",
         scene(R"({"name": "Waves", "components": [{"type": "WaveSystem", "enemyConfigs": [{"enemies": [)" +
               std::string(R"({"amount": 255},)") + R"({}, {}, {}, {}, {}, {}, {}, {}]}]}]})"),
         "Waves: WaveSystem.enemyConfigs[0].enemies: a list of 9 entries; at most 8"},
        {"a block field of a hundred thousand blocks",
         scene(
             R"({"name": "Field", "components": [{"type": "BlockGenerator", "blocks": [{"amount": 200}]}]})"),
         "Field: BlockGenerator.blocks[0].amount: 200 is out of range (0..100)"},
        {"a size of a negative width",
         scene(R"({"name": "Box", "components": [{"type": "BoxCollider", "size": [-1, 1]}]})"),
         "Box: BoxCollider.size: [-1,1] is out of range (0..1000)"},
        {"a path through two children of one name",
         scene(
             R"({"name": "Ship", "children": [{"name": "Gun"}, {"name": "Gun", "children": [{"name": "Muzzle"}]}],
                  "components": [{"type": "FollowCamera", "followTarget": {"object": "Ship/Gun/Muzzle"}}]})"),
         "Ship: FollowCamera.followTarget: no single object at \"Ship/Gun/Muzzle\": two objects on the way "
         "are "
         "named \"Gun\"; name them apart"},
        {"a bad object budget", R"({"objectBudget": 0, "objects": []})",
         "objectBudget: expected a whole number 1..20000, got 0"},
        {"a label of a hundred thousand characters, which stalled the first frame 21 s",
         scene(label(std::string(100000, 'x'))),
         "Label: Text.text: a text of 100000 characters; at most 2000"},
        {"a label one character over, in characters of two bytes", scene(label(repeat("\u00e9", 2001))),
         "Label: Text.text: a text of 2001 characters; at most 2000"},
        // Numbers Box2D aborted on: a mass that overflows, a box without area, far-off places.
        {"a body scaled past what Box2D can weigh", scene(R"({"name": "Body", "scale": [1e11, 1e11]})"),
         "Body: scale: [100000000000.0,100000000000.0] is out of range (-1000..1000)"},
        {"a body scaled to nothing by a huge scale", scene(R"({"name": "Body", "scale": [1, 1e20, 1]})"),
         "Body: scale: [1,1e+20,1] is out of range (-1000..1000)"},
        {"an object placed far beyond the field", scene(R"({"name": "Far", "position": [0, -1e20]})"),
         "Far: position: [0,-1e+20] is out of range (-100000..100000)"},
        {"a rotation of a hundred million turns", scene(R"({"name": "Spun", "rotation": [0, 0, 3.6e10]})"),
         "Spun: rotation: [0,0,36000000000.0] is out of range (-3600..3600)"},
        {"a collider far from its object",
         scene(R"({"name": "Box", "components": [{"type": "BoxCollider", "offset": [1e20, 0]}]})"),
         "Box: BoxCollider.offset: [1e+20,0] is out of range (-100000..100000)"},
    };
    for (const HostileCase& c : cases)
        EXPECT_EQ(errorOf("Hostile", c.text), folder.sceneFile("Hostile").string() + ": " + c.message)
            << c.what;
    // The limit counts characters: as many as it allows, of two bytes each, load.
    EXPECT_EQ(errorOf("Hostile", scene(label(repeat("\u00e9", 2000)))), "");
}

TEST_F(HostileContentTest, AMisspeltNameOfAnyKindIsOneLineNamingFileObjectAndField) {
    // Each passed the check with "0 errors" and drew a square, played nothing, never matched a
    // handler, or (the operation) was found only when a test pressed the control.
    const auto button = [](const std::string& binding) {
        // Places the binding as the sole entry of onClick on an object B, which is why the
        // messages speak of onClick[0] and a binding can target B itself.
        return scene(R"({"name": "B", "components": [{"type": "Button", "onClick": [)" + binding + "]}]}");
    };
    // Messages that stop inside a list of shapes, sounds or clips keep passing when a name is
    // added further on; the tag list is spelled out and must be kept in step. The tag "Coin" is
    // refused although "coin" is known, so case matters.
    const HostileCase cases[] = {
        {"a sprite's shape",
         scene(R"({"name": "Rock", "components": [{"type": "SpriteRenderer", "shape": "rok"}]})"),
         "Rock: SpriteRenderer.shape: \"rok\" is not a shape name (shapes: ship, ship.heavy, "},
        {"a particle's shape",
         scene(R"({"name": "Fx", "components": [{"type": "Particles", "shape": "sprak"}]})"),
         "Fx: Particles.shape: \"sprak\" is not a shape name (shapes: "},
        {"a picture", scene(R"({"name": "Icon", "components": [{"type": "Image", "picture": "shipp"}]})"),
         "Icon: Image.picture: \"shipp\" is not a shape name (shapes: "},
        {"a tag", scene(R"({"name": "Coin", "tag": "coins"})"),
         "Coin: tag: \"coins\" is not a tag name (tags: coin, debrisBlock, boomBlock, firePowerBlock, "
         "heartBlock, speedBlock, vCam)"},
        {"a tag in an override", scene(R"({"template": "drops/Coin", "overrides": {".": {"tag": "Coin"}}})"),
         "Coin: tag: \"Coin\" is not a tag name"},
        {"an operation", button(R"({"target": {"object": "B"}, "component": "Button", "operation": "Clik"})"),
         "B: Button.onClick[0].operation: Button has no operation \"Clik\" (Button has Click)"},
        {"an operation of any component", button(R"({"target": {"object": "B"}, "operation": "Clik"})"),
         "B: Button.onClick[0].operation: no component on \"B\" has the operation \"Clik\""},
        {"a component of a binding",
         button(R"({"target": {"object": "B"}, "component": "Buton", "operation": "Click"})"),
         "B: Button.onClick[0].component: \"B\" has no Buton component"},
        {"a binding to nothing", button(R"({"operation": "Click"})"),
         "B: Button.onClick[0].target: the binding names no object"},
        {"a sound the game plays",
         scene(
             R"({"name": "Audio", "components": [{"type": "AudioManager", "gameSounds": [{"name": "shoot"}, {"name": "powrup"}]}]})"),
         "Audio: AudioManager.gameSounds[1].name: \"powrup\" is not a sound name (sounds: shoot, dash, "},
        {"a sound's clip",
         scene(
             R"({"name": "Audio", "components": [{"type": "AudioManager", "gameSounds": [{"name": "win", "clip": "wim"}]}]})"),
         "Audio: AudioManager.gameSounds[0].clip: \"wim\" is not a clip name (clips: shoot, "},
        {"an audio source's clip",
         scene(R"({"name": "Music", "components": [{"type": "AudioSource", "clip": "menu musik"}]})"),
         "Music: AudioSource.clip: \"menu musik\" is not a clip name (clips: "},
    };
    const std::string file = folder.sceneFile("Hostile").string() + ": ";
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The game's own read refuses it, when the scene is read...
        const std::string error = errorOf("Hostile", c.text);
        // substr cuts the message to the expected length and takes what there is when it is
        // shorter, so an empty message fails the comparison instead of throwing.
        EXPECT_EQ(error.substr(0, file.size() + c.message.size()), file + c.message);
        // ...and the check says it in one line, the same.
        const platform::ContentReport report = platform::checkContent(folder);
        // Equality with a one-element list holds the check to a single report, in the loader's
        // exact words. The linked templates belong to the checked folder too, so a fault reported
        // in them would also fail this line.
        EXPECT_EQ(report.errors, std::vector<std::string>{error});
    }
    // Empty names are no names: no picture, no tag, no clip.
    EXPECT_EQ(errorOf("Hostile",
                      scene(R"({"name": "Icon", "tag": "", "components": [{"type": "Image", "picture": ""},
        {"type": "AudioSource", "clip": ""}]})")),
              "");
}

TEST_F(HostileContentTest, NestingIsCountedInValuesAloneAndStopsJustPastItsLimit) {
    // A value of `depth` nested lists under a top-level key: at most 160 open lists and objects may
    // hold a value. A key the file may not have fails once the nesting has been read.
    auto listsUnderAKey = [](int depth, const std::string& extra = "") {
        // Example: depth 160 opens 161 levels with the file's own object, but the innermost list
        // is empty, so 160 of them hold a value and the text is read to the end. Depth 161 makes
        // 161 holders, one too many.
        return R"({"objects": [], )" + extra + R"("x": )" + std::string(depth, '[') +
               std::string(depth, ']') + "}";
    };
    const std::string file = folder.sceneFile("Hostile").string() + ": ";
    const std::string tooDeep = file + "values nest deeper than 160 levels";
    const std::string readToTheEnd = file + "unknown key \"x\"";
    // 300 is well past 160, so brackets wrongly counted inside a string or comment would turn the
    // expected message into tooDeep.
    const std::string brackets(300, '[');
    // The string case has an escaped quote before its last bracket, which must not be taken for
    // the end of the string. The line comment needs its newline, or it would swallow the key x.
    // The comment left open must end as bad JSON, not as nesting.
    const struct {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"as deep as allowed", listsUnderAKey(160), readToTheEnd},
        {"one level deeper", listsUnderAKey(161), tooDeep},
        {"brackets in strings", listsUnderAKey(1, R"("s": ")" + brackets + R"(\"[", )"),
         file + "unknown key \"s\""},
        {"brackets in comments", listsUnderAKey(1, "/* " + brackets + " */ // " + brackets + "\n"),
         readToTheEnd},
        {"a comment that is not closed", listsUnderAKey(1) + "/* " + brackets, file + "bad JSON: "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf("Hostile", c.text).substr(0, c.message.size()), c.message) << c.what;
}

TEST_F(HostileContentTest, ScalesThatMultiplyDownATreeStillGiveBox2DShapesItTakes) {
    // Each scale is within its range, but eight of 1000 make 1e24, and one of 0 makes nothing: the
    // bodies below weighed an overflowing mass or a box without area, and Box2D aborted the game.
    std::string chain = R"({"name": "Body", "components": [{"type": "Rigidbody", "gravityScale": 0},
        {"type": "BoxCollider", "size": [1000, 1000]}, {"type": "CircleCollider", "radius": 1000}]})";
    // The wrapper uses the largest values allowed, scale 1000 and position 100000, so each passes
    // the range check and only their product down the tree is extreme. Eight rounds put Body at
    // S/S/S/S/S/S/S/S/Body, the path looked up below.
    for (int i = 0; i < 8; ++i)
        chain =
            R"({"name": "S", "scale": [1000, 1000], "position": [100000, 0], "children": [)" + chain + "]}";
    // The zero scale sits on the parent, so nothing on Body itself is unusual and only the
    // inherited scale leaves its box without extent.
    const std::string flat = R"({"name": "Flat", "scale": [0, 0], "children": [{"name": "Body",
        "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]}]})";
    write(folder.sceneFile("Hostile"), scene(chain + ", " + flat));
    platform::loadSceneList(folder, game.engine.scenes());
    // ASSERT ends the test here, because without the loaded scene the lookups below would search
    // whichever scene is still active.
    ASSERT_TRUE(game.engine.loadSceneNow("Hostile")) << game.engine.lastLoadError().value_or("");
    // Steps the game with the bodies in it; an abort inside Box2D would end the whole test
    // program, not just this case.
    game.frames(10);
    for (const char* path : {"S/S/S/S/S/S/S/S/Body", "Flat/Body"}) {
        platform::SceneObject* body = game.scene().find(path);
        ASSERT_NE(body, nullptr) << path;
        // In the world, on its body: its shapes were built.
        const auto* rigidbody = body->findComponent<platform::Rigidbody>();
        EXPECT_EQ(body->findComponent<platform::BoxCollider>()->attachedRigidbody(), rigidbody) << path;
    }
}

TEST_F(HostileContentTest, TemplatesThatDoubleEachOtherStopAtTheObjectBudget) {
    // Thirty templates, each placing the one before twice, would expand to 2^30 objects.
    const fs::path own = folder.root / "own";
    // A root of its own keeps templateFile away from the linked templates, so nothing is written
    // into the source tree.
    ContentFolder doubling{own, &types};
    write(doubling.templateFile("T0"), R"({"name": "T0"})");
    // Each template holds itself plus two copies of the one before: 1, 3, 7 and so on, 2^(i+1) - 1
    // objects for Ti. T13 makes 16383 and T14 already 32767, so T29 passes the 20000 mark long
    // before it could be fully placed.
    for (int i = 1; i < 30; ++i) {
        const std::string previous = "T" + std::to_string(i - 1);
        write(doubling.templateFile("T" + std::to_string(i)),
              R"({"name": "T)" + std::to_string(i) + R"(", "children": [{"template": ")" + previous +
                  R"("}, {"template": ")" + previous + R"("}]})");
    }
    write(doubling.sceneFile("Doubled"), scene(R"({"template": "T29"})"));
    try {
        platform::FileSceneSource(doubling, "Doubled").prepare();
        FAIL() << "the doubled scene loaded";
    } catch (const platform::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("more than 20000 objects once templates are placed"),
                  std::string::npos)
            << e.what();
    }

    // A scene within its budget loads; one over its own budget does not, and may raise it.
    write(doubling.sceneFile("Small"), scene(R"({"template": "T10"})"));  // 2047 objects
    // 2047 objects are far below 20000, yet the scene is refused: without objectBudget a lower
    // default applies. The next write shows that a budget equal to the count is enough.
    EXPECT_THROW(platform::FileSceneSource(doubling, "Small").prepare(), platform::ContentError);
    write(doubling.sceneFile("Small"), R"({"objectBudget": 2047, "objects": [{"template": "T10"}]})");
    EXPECT_NO_THROW(platform::FileSceneSource(doubling, "Small").prepare());
}

TEST_F(HostileContentTest, TheCheckAndTheGameRefuseTheSameScene) {
    write(folder.sceneFile("Hostile"),
          scene(R"({"name": "Fx", "components": [{"type": "Particles", "maxParticles": 1000000000}]})"));
    const platform::ContentReport report = platform::checkContent(folder);
    ASSERT_EQ(report.errors.size(), 1u) << ::testing::PrintToString(report.errors);
    platform::loadSceneList(folder, game.engine.scenes());
    EXPECT_FALSE(game.engine.loadSceneNow("Hostile"));
    EXPECT_EQ(game.engine.lastLoadError(), report.errors[0]);
}

TEST_F(HostileContentTest, OnlyPlainFilesOfASensibleSizeAreRead) {
    SKIP_WITHOUT_SPECIAL_FILES();
    // Each stood in for a file the check or the game reads: a pipe or a device blocked them for
    // ever, a folder reported bad_alloc, a huge file was read whole. Each is now refused at once.
    fs::remove(folder.root / "templates");  // the link to the shipped ones: this test plants its own
    const fs::path list = folder.root / "scenes.json";
    const fs::path sceneFile = folder.sceneFile("Hostile");
    const fs::path templateFile = folder.templateFile("Pipe");
    // Taken before the first round, because a round may replace the list with a pipe or a folder
    // and the next one writes this text back.
    const std::string listText = [&] {
        std::ifstream in(list);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    enum class Kind { Pipe, Device, Folder, Sparse };
    const char* notPlain = "is a pipe, a device or a socket, not a plain file";
    // The smallest size that must be refused. The 3 GB case is 3ull << 30 = 3221225472 bytes, more
    // than a signed 32-bit integer holds, so a size kept in one would go wrong there.
    const std::uintmax_t justOver = platform::content::kMaxContentFileBytes + 1;
    const struct {
        const char* what;
        Kind kind;
        fs::path where;
        std::uintmax_t size;  // of a sparse file
        const char* message;  // after "<file>: "
    } cases[] = {
        {"a pipe as a scene", Kind::Pipe, sceneFile, 0, notPlain},
        {"a pipe as the scene list", Kind::Pipe, list, 0, notPlain},
        {"a pipe as a placed template", Kind::Pipe, templateFile, 0, notPlain},
        {"a device as a scene", Kind::Device, sceneFile, 0, notPlain},
        {"a folder as a scene", Kind::Folder, sceneFile, 0, "is a folder, not a file"},
        {"a folder as the scene list", Kind::Folder, list, 0, "is a folder, not a file"},
        {"a 3 GB scene", Kind::Sparse, sceneFile, 3ull << 30, "is larger than a content file may be (8 MB)"},
        {"a scene a byte over", Kind::Sparse, sceneFile, justOver,
         "is larger than a content file may be (8 MB)"},
        {"a template a byte over", Kind::Sparse, templateFile, justOver,
         "is larger than a content file may be (8 MB)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the last round first: remove_all handles a folder as well as a file and takes
        // away a link without following it. Opening a leftover pipe for writing would block, and
        // writing through a /dev/zero link would leave the device in place.
        for (const fs::path& p : {list, sceneFile, templateFile}) fs::remove_all(p);
        write(list, listText);
        // The scene places the template, so a bad template file is reached through it and
        // errorOfFile can read Hostile in the template cases too.
        write(sceneFile, scene(R"({"template": "Pipe"})"));
        write(templateFile, R"({"name": "Pipe"})");
        // mkfifo and create_symlink fail when the path exists, so the valid file makes way for the
        // planted one.
        fs::remove(c.where);
        switch (c.kind) {
            case Kind::Pipe:
                ASSERT_EQ(::mkfifo(c.where.c_str(), 0600), 0);
                break;
            case Kind::Device:
                // /dev/zero never reaches an end, so code that reads to the end of the file would
                // not return.
                fs::create_symlink("/dev/zero", c.where);
                break;
            case Kind::Folder:
                fs::create_directories(c.where);
                break;
            case Kind::Sparse:
                std::ofstream(c.where).close();
                fs::resize_file(c.where, c.size);  // sparse: it takes no room on the disk
                break;
        }
        const std::string expected = c.where.string() + ": " + c.message;
        const platform::ContentReport report = platform::checkContent(folder);
        // Only presence is asked for, so further reports that follow from the same bad file do not
        // fail the case.
        EXPECT_NE(std::find(report.errors.begin(), report.errors.end(), expected), report.errors.end())
            << ::testing::PrintToString(report.errors);
        if (c.where == list) {
            // With a bad list the scene file is still valid, so the fault shows in loadSceneList
            // and not in reading Hostile.
            EXPECT_THROW(platform::loadSceneList(folder, game.engine.scenes()), platform::ContentError);
        } else {
            EXPECT_EQ(errorOfFile("Hostile"), expected);
        }
    }
    // Leaves no pipe, device link or huge sparse file behind in the data folder after the last
    // round.
    for (const fs::path& p : {list, sceneFile, templateFile}) fs::remove_all(p);
}

}  // namespace
