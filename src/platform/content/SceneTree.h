#pragma once
// The checked form of a scene or template file, shared by the passes that read it
// (SceneReader.h), check and write its values into components (FieldWriter.h) and build it
// (TreeBuilder.h):
// a tree of object definitions with templates already expanded, each value kept as written with the
// place it was written, for messages. docs/scene-file-passes.md describes the passes.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/ComponentTypes.h"
#include "platform/core/Ease.h"
#include "platform/core/Layers.h"
#include "platform/core/Math.h"

namespace platform::content {

using Json = nlohmann::json;

// Limits that keep a bad or hostile file from exhausting the stack, the memory or the frame.

/// Objects nest at most this deep, templates expanded (a scene's top level is depth 1).
constexpr int kMaxObjectDepth = 64;
/// JSON values nest at most this deep in a file: the objects' nesting and the values' own.
constexpr int kMaxJsonDepth = 2 * kMaxObjectDepth + 32;
/// A list value holds at most this many entries.
constexpr std::size_t kMaxListLength = 1000;
/// The objects a scene may hold after template expansion unless it gives its own "objectBudget".
constexpr long long kDefaultObjectBudget = 2000;
/// The most any scene or template may hold after template expansion.
constexpr long long kMaxObjectBudget = 20000;

/// An object's own numbers lie within these: each part of its position, of its scale, and its
/// rotation in degrees, so that the physics world is never handed a shape or a place it cannot take.
constexpr double kMaxPosition = 100000;
constexpr double kMaxScale = 1000;
constexpr double kMaxRotation = 3600;

/// A text value (a label's text, a line of dialogue, a name) holds at most this many characters: a
/// label of a hundred thousand stalled the frame that wrapped it for seconds.
constexpr std::size_t kMaxTextLength = 2000;

/// Values written in a scene file resolve their paths from the scene's top level.
constexpr int kSceneScope = -1;

/// Where a value or object was written, for messages.
struct Origin {
    std::shared_ptr<const std::string> file;
    std::string objectPath;
};

/// A plain field value read as its field's type: nothing until the check has read it. References,
/// lists and records are read from the JSON at every build.
using ReadValue = std::variant<std::monostate, bool, int, std::uint8_t, float, std::string, Vec2, Vec3, Color,
                               LayerMask, Gradient, EaseCurve>;

/// One field value as written. `scope` names the object its paths start from: the root of the
/// template (or placement) whose file holds the value, or the scene's top level.
struct FieldValue {
    std::string name;
    Json value;
    int scope = kSceneScope;
    Origin origin;
    /// Kept by the check (which reads every value before anything is built), so that building a
    /// template's hundredth copy converts no JSON. Only the check writes it.
    mutable ReadValue read;
};

struct ComponentDef {
    const ComponentTypes::Entry* type = nullptr;
    std::optional<bool> enabled;
    std::vector<FieldValue> fields;
};

struct ObjectDef {
    std::string name;
    std::string tag;
    int layer = 0;
    bool active = true;
    Vec3 position{0.0f};
    Quat rotation = identityRotation();
    Vec3 scale{1.0f};
    std::vector<ComponentDef> components;
    std::vector<ObjectDef> children;
    int scopeId = kSceneScope;  ///< set on the root of each template copy: its values' paths start here
};

/// The object at `path` ("A/B", "." or empty for `root` itself) below `root`, or nullptr; also
/// nullptr when two objects on the way share a name, which is then put in `twice`.
const ObjectDef* findObjectDef(const ObjectDef& root, std::string_view path, std::string* twice = nullptr);
/// The one object named `name` in `objects`, or nullptr (with `name` put in `twice` when it is two).
const ObjectDef* findNamed(const std::vector<ObjectDef>& objects, std::string_view name, std::string* twice);
/// The problem when `path` finds no object: none there, or two of one name on the way.
std::string missingObject(std::string_view path, const std::string& twice);

// Messages: every fault throws ContentError "<file>: <object path>: <label>: <problem>".

[[noreturn]] void fail(const Origin& at, std::string_view problem);
[[noreturn]] void fail(const Origin& at, std::string_view label, std::string_view problem);
/// `value` as JSON, cut short when long.
std::string shown(const Json& value);
/// "expected <what>, got <value>".
std::string expected(std::string_view what, const Json& got);
std::string inQuotes(std::string_view text);
/// "(min..max)".
std::string rangeText(double min, double max);
std::string joinPath(const std::string& parent, const std::string& name);

/// True when anything at all is at `path` (a file, a folder, a pipe...): readJsonFile tells what is
/// wrong with what is not a file it can read.
bool contentFileExists(const std::filesystem::path& path);
/// The most bytes a content file may hold (the largest shipped file holds some 45 KB).
constexpr std::size_t kMaxContentFileBytes = 8 * 1024 * 1024;
/// The text of the file at `path`, named `shownName` in messages. Only a plain file of at most
/// kMaxContentFileBytes is read: a folder, a pipe, a device or a larger file throws ContentError at
/// once, without waiting or reading it.
std::string readContentFile(const std::filesystem::path& path, const std::string& shownName);
/// Parses the JSON (comments allowed) of the file at `path`, named `shownName` in messages.
Json readJsonFile(const std::filesystem::path& path, const std::string& shownName);

// Plain values.

/// The characters (UTF-8 code points) of `text`.
std::size_t characterCount(std::string_view text);
/// The problem with a text of more than kMaxTextLength characters, or "" when it is not that long.
std::string textTooLong(std::string_view text);

/// A finite number, or nothing.
std::optional<float> number(const Json& j);
/// A whole number (also written as 3.0) that fits a long long, or nothing.
std::optional<long long> wholeNumber(const Json& j);
/// A vector from [x, y] or [x, y, z]; false when `j` is not such a list.
bool readVector(const Json& j, std::size_t minSize, std::size_t maxSize, float* out);
/// A colour from "#RRGGBB", "#RRGGBBAA", [r, g, b] or [r, g, b, a] (components 0..1).
std::optional<Color> readColor(const Json& j);
constexpr const char* kColorForm = "a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)] in 0..1)";
/// A layer by name or number; the error text when it is neither.
std::optional<int> readLayer(const Json& j, std::string& problem);

}  // namespace platform::content
