/*
 * Turns JSON scene, template and data files into checked trees of object specs, and builds live
 * objects from them. The parser copies a placed template's tree into the placement and lays the
 * placement's values over it. A check walk then reads the values into detached components, loading
 * the templates and records that fields name, so faults throw ContentError before an object is
 * built. Building repeats that walk over real components, values first and references second, and
 * looks up what the check loaded. Scope numbers tie a written path to the object it starts from.
 * Layer names must be registered before files using them are read.
 */
#include "platform/SceneFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <typeindex>
#include <unordered_map>

#include "platform/ContentError.h"
#include "platform/Engine.h"
#include "platform/Layers.h"
#include "platform/Scene.h"

namespace platform {

using Json = nlohmann::json;

namespace {

// ---------------------------------------------------------------------------------------------
// The checked form of a file: a tree of object specs with templates already expanded.

/// Values written in a scene file resolve their paths from the scene's top level.
constexpr int kSceneScope = -1;

/// Where a value or object was written, for messages.
struct Origin {
    // Shared between the origins of one file, because each field value carries an Origin and would
    // otherwise hold its own copy of the file name.
    std::shared_ptr<const std::string> file;
    // Empty for the file as a whole; fail then leaves this part out of the message.
    std::string objectPath;
};

/// One field value as written. `scope` names the object its paths start from: the root of the
/// template (or placement) whose file holds the value, or the scene's top level.
struct FieldValue {
    std::string name;
    Json value;
    // Numbers count from 0 within one template file. Placing the template shifts them, so two
    // copies in one tree do not answer to the same number.
    int scope = kSceneScope;
    Origin origin;
};

// One component as written: its registered type and the values to lay over the defaults. A field
// name occurs at most once in the list, because setComponentValues replaces an earlier entry.
struct ComponentSpec {
    const ComponentTypes::Entry* type = nullptr;
    // Left unset when the file does not mention it; the component then keeps the state it was
    // created with.
    std::optional<bool> enabled;
    std::vector<FieldValue> fields;
};

// Plain data, so placing a template is a copy of this tree. Walks use the address of a spec as a
// map key, so a tree must not be moved, copied over or grown while a walk over it is under way.
struct ObjectSpec {
    std::string name;
    std::string tag;
    int layer = 0;
    bool active = true;
    Vec3 position{0.0f};
    Quat rotation = identityRotation();
    Vec3 scale{1.0f};
    std::vector<ComponentSpec> components;
    std::vector<ObjectSpec> children;
    int scopeId = kSceneScope;  ///< set on the root of each template copy: its values' paths start here
};

// Produces "file: object path: problem", for example "a.json: Ship/Gun: unknown key". The file
// pointer is dereferenced without a test, so an Origin needs one before it gets here.
[[noreturn]] void fail(const Origin& at, std::string_view problem) {
    std::string message = *at.file;
    if (!at.objectPath.empty()) message += ": " + at.objectPath;
    throw ContentError(message + ": " + std::string(problem));
}

// Puts the field or key in front of the problem, giving "file: object path: label: problem".
[[noreturn]] void fail(const Origin& at, std::string_view label, std::string_view problem) {
    fail(at, std::string(label) + ": " + std::string(problem));
}

// Text of more than 40 bytes is cut to its first 37 plus three dots, which makes 40 again, so a
// large object or list does not flood the message.
std::string shown(const Json& value) {
    std::string text = value.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

std::string expected(std::string_view what, const Json& got) {
    return "expected " + std::string(what) + ", got " + shown(got);
}

std::string inQuotes(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '"').append(text).append(1, '"');
    return quoted;
}

// Without a parent there is no leading slash: a top-level "Ship" has the path "Ship", and its
// child "Gun" has "Ship/Gun".
std::string joinPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

// Reads the whole file before parsing and reports both kinds of failure as ContentError under
// shownName, so callers need not know the JSON library's exceptions.
Json readJsonFile(const std::filesystem::path& path, const std::string& shownName) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ContentError(shownName + ": no such file, or it cannot be read");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        // The arguments mean no callback, exceptions on, and comments in the file skipped, which
        // strict JSON would refuse.
        return Json::parse(text, nullptr, true, true);
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        // The library starts its messages with a bracketed identifier followed by a space. Cutting
        // two characters past the bracket leaves the readable part, and a message without one
        // stays whole.
        if (auto end = what.find("] "); end != std::string::npos) what = what.substr(end + 2);
        throw ContentError(shownName + ": bad JSON: " + what);
    }
}

// ---------------------------------------------------------------------------------------------
// Plain values.

std::optional<float> number(const Json& j) {
    if (!j.is_number()) return std::nullopt;
    const float value = j.get<float>();
    // A number such as 1e300 is valid JSON but does not fit a float and becomes infinite, so it is
    // refused here and does not reach positions or fields.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// Accepts a float without a fraction as well: 3.0 gives 3, while 3.5 gives nothing.
std::optional<long long> wholeNumber(const Json& j) {
    // This must come before the integer test, which is also true for unsigned values. Read as long
    // long, 18446744073709551615 would turn into -1 and pass a range check as a small number.
    if (j.is_number_unsigned()) {
        auto v = j.get<unsigned long long>();
        if (v > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
        return static_cast<long long>(v);
    }
    if (j.is_number_integer()) return j.get<long long>();
    if (j.is_number_float()) {
        double v = j.get<double>();
        // Below 9e15, a little under 2 to the power 53, a double holds whole numbers exactly. The
        // bound also keeps the cast in range and turns away infinity.
        if (std::floor(v) == v && std::abs(v) < 9e15) return static_cast<long long>(v);
    }
    return std::nullopt;
}

/// A vector from [x, y] or [x, y, z]; false when `j` is not such a list.
bool readVector(const Json& j, std::size_t minSize, std::size_t maxSize, float* out) {
    // Entries of out past the list's length keep what the caller put there, which is how a missing
    // z or alpha gets its default. After a false return out may be partly written.
    if (!j.is_array() || j.size() < minSize || j.size() > maxSize) return false;
    for (std::size_t i = 0; i < j.size(); ++i) {
        auto v = number(j[i]);
        if (!v) return false;
        out[i] = *v;
    }
    return true;
}

// Gives 0 to 15, for example 12 for 'c' or 'C', and -1 for a character that is not a hex digit,
// which callers must test before using it.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// The object at `path` ("A/B", "." or empty for `root` itself) below `root`, or nullptr.
const ObjectSpec* findObjectSpec(const ObjectSpec& root, std::string_view path) {
    // Takes one name off the front of the path on each turn and steps down to the child with that
    // name; the walk stops as soon as a name has no match. "." counts as the root when it is the
    // whole path, not inside a longer one.
    const ObjectSpec* at = &root;
    if (path == ".") path = {};
    while (at && !path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const ObjectSpec* next = nullptr;
        for (const ObjectSpec& child : at->children)
            if (child.name == part) {
                // The first child with the name wins, so a later sibling with the same name cannot
                // be reached by a path.
                next = &child;
                break;
            }
        at = next;
        // What follows the slash is the rest of the path. After a trailing slash nothing is left,
        // so "A/" finds the same object as "A".
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at;
}

/// A colour from "#RRGGBB", "#RRGGBBAA", [r, g, b] or [r, g, b, a] (components 0..1).
std::optional<Color> readColor(const Json& j) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
        float parts[4] = {1, 1, 1, 1};
        // Starts behind the '#' and takes two digits for each component. "#FF8000" gives 255/255 =
        // 1, 128/255 = about 0.502 and 0, and alpha keeps its preset 1 because the string has no
        // fourth pair.
        for (std::size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
            int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            parts[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return Color{parts[0], parts[1], parts[2], parts[3]};
    }
    // A list of three numbers leaves the fourth at 1, an opaque colour. Components outside 0..1
    // are refused, not clamped.
    float parts[4] = {1, 1, 1, 1};
    if (!readVector(j, 3, 4, parts)) return std::nullopt;
    for (float p : parts)
        if (p < 0.0f || p > 1.0f) return std::nullopt;
    return Color{parts[0], parts[1], parts[2], parts[3]};
}

constexpr const char* kColorForm = "a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)] in 0..1)";

/// A layer by name or number; the error text when it is neither.
std::optional<int> readLayer(const Json& j, std::string& problem) {
    // Names are looked up in the global layer table, so a scene that uses them can be read after
    // loadSceneList has registered them, not before.
    if (j.is_string()) {
        const auto& name = j.get_ref<const std::string&>();
        if (auto layer = Layers::find(name)) return layer;
        problem = "no layer named " + inQuotes(name) + " (layers are named in scenes.json)";
        return std::nullopt;
    }
    // A number is taken as it stands, whether or not the layer has a name. The problem text is
    // written on failure alone.
    if (auto n = wholeNumber(j); n && *n >= 0 && *n < kLayerCount) return static_cast<int>(*n);
    problem = expected("a layer name or a number 0..31", j);
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Templates loaded for one read.

class TemplateTable;

/// A template read from a file; building it fills a fresh root object from the checked tree.
class FileTemplate final : public Template {
  public:
    // The base class is initialised before the members, so root.name is read while root is still
    // whole and the move into root_ comes afterwards.
    FileTemplate(std::string fileName, ObjectSpec root, int scopeCount,
                 std::weak_ptr<const TemplateTable> table)
        : Template(root.name),
          fileName_(std::move(fileName)),
          root_(std::move(root)),
          scopeCount_(scopeCount),
          table_(std::move(table)) {}

    void build(SceneObject& root) const override;
    const std::string& fileName() const { return fileName_; }
    const ObjectSpec& spec() const { return root_; }
    // The scope numbers in this tree lie in 0 up to, not including, this count; a placement sets
    // aside that many numbers for its copy.
    int scopeCount() const { return scopeCount_; }

  private:
    std::string fileName_;
    ObjectSpec root_;
    int scopeCount_;
    // Weak because the table owns this template. A shared pointer back to the table would keep
    // both alive for good.
    std::weak_ptr<const TemplateTable> table_;
};

/// Every template one read has loaded. It owns them; a TemplateRef handed out shares ownership
/// of the whole table, so templates may name each other (even themselves) without a cycle of owners.
class TemplateTable : public std::enable_shared_from_this<TemplateTable> {
  public:
    // A table has to be created through make_shared: loading hands out weak_from_this and refTo
    // uses shared_from_this, which throws when no shared pointer owns the table.
    explicit TemplateTable(ContentFolder folder) : folder_(std::move(folder)) {}

    const ContentFolder& folder() const { return folder_; }

    /// The parsed template to copy into a placement; loads it on first use.
    const FileTemplate& forPlacement(const std::string& name, const Origin& at);
    /// Loads (and checks) the template a field names, on first use.
    void require(const std::string& name, const Origin& at) { load(name, at); }
    /// A reference to a loaded template, sharing ownership of this table.
    TemplateRef refTo(const std::string& name) const;

    /// The data record `name` read as `field`'s record type; read (and checked) on first use.
    std::shared_ptr<const void> requireData(const std::string& name, const DataField& field, const Origin& at);
    /// A data record read earlier by requireData.
    std::shared_ptr<const void> dataRecord(const std::string& name) const;

  private:
    // The one way into templates_, shared by placements and fields. It returns a template already
    // in the map without touching the disk.
    const FileTemplate& load(const std::string& name, const Origin& at);

    ContentFolder folder_;
    // Held through unique_ptr so that a template keeps its address while the map changes;
    // references and TemplateRefs point straight at it.
    std::map<std::string, std::unique_ptr<FileTemplate>, std::less<>> templates_;
    // Names of the templates whose files are being parsed at the moment. A placement that asks for
    // one of these would have to contain itself.
    std::set<std::string, std::less<>> parsing_;
    // The record is held as a pointer to void, so its type is kept beside it; otherwise a second
    // field of another record type could read the same memory wrongly.
    struct DataRecord {
        std::type_index type;
        std::shared_ptr<const void> record;
    };
    std::map<std::string, DataRecord, std::less<>> data_;
};

// ---------------------------------------------------------------------------------------------
// Parsing a file into a spec tree.

class FileParser {
  public:
    // fileScope is stamped on the values written in this file, and nextScope is the first number
    // free for a placed copy. A template file starts with 0 and 1, a scene file with kSceneScope
    // and 0.
    FileParser(TemplateTable& table, std::string shownName, int fileScope, int nextScope)
        : table_(table),
          file_(std::make_shared<const std::string>(std::move(shownName))),
          fileScope_(fileScope),
          nextScope_(nextScope) {}

    const std::shared_ptr<const std::string>& file() const { return file_; }
    // Meaningful once parsing is finished, because each placement raises the number.
    int scopeCount() const { return nextScope_; }

    /// Parses an object or a template placement under `parentPath`. `defaultName` stands in for a
    /// missing name (the root of a template file); empty means the name is required.
    void parseObject(const Json& j, const std::string& parentPath, ObjectSpec& out,
                     const std::string& defaultName = {}) {
        Origin at{file_, parentPath};
        if (!j.is_object()) fail(at, expected("an object", j));
        // Decided before the name is looked at, since a placement may leave its name out and take
        // the template's.
        if (j.contains("template")) return parsePlacement(j, parentPath, out);
        // The name is applied ahead of the loop because the paths of this object's children and
        // the messages about its other keys are built from it.
        if (auto name = j.find("name"); name != j.end()) {
            applyProperty("name", *name, parentPath, out);
        } else if (!defaultName.empty()) {
            out.name = defaultName;
        } else {
            fail(at, "an object needs a \"name\"");
        }
        const std::string path = joinPath(parentPath, out.name);
        for (const auto& [key, value] : j.items()) {
            // applyProperty does the work and tells in one call whether the key was its own; keys
            // it does not know fall through to the two lists, and the rest are refused so that a
            // typing error does not pass unnoticed.
            if (key == "name" || applyProperty(key, value, path, out)) continue;
            if (key == "components") {
                appendComponents(value, path, out);
            } else if (key == "children") {
                appendChildren(value, path, out);
            } else {
                fail(Origin{file_, path}, "unknown key " + inQuotes(key));
            }
        }
    }

  private:
    /// Sets one of an object's own properties; false when `key` is not one.
    bool applyProperty(const std::string& key, const Json& value, const std::string& path, ObjectSpec& out) {
        // Shared by plain objects, placements and overrides. It sets just the property that was
        // written, so what a template gave for the others stays.
        Origin at{file_, path};
        if (key == "name") {
            // Paths join names with '/', so a name cannot hold one.
            if (!value.is_string() || value.get_ref<const std::string&>().empty() ||
                value.get_ref<const std::string&>().find('/') != std::string::npos)
                fail(at, key, expected("a non-empty name without '/'", value));
            out.name = value.get<std::string>();
        } else if (key == "tag") {
            if (!value.is_string()) fail(at, key, expected("a string", value));
            out.tag = value.get<std::string>();
        } else if (key == "layer") {
            std::string problem;
            auto layer = readLayer(value, problem);
            if (!layer) fail(at, key, problem);
            out.layer = *layer;
        } else if (key == "active") {
            if (!value.is_boolean()) fail(at, key, expected("true or false", value));
            out.active = value.get<bool>();
        } else if (key == "position" || key == "scale") {
            // Presets z for a two-number list: 0 for a position, 1 for a scale, since a z scale of
            // 0 would flatten the object. The vector is replaced whole, so placing a template at
            // [3, 4] sets z to 0 even if the template had another z.
            float v[3] = {0, 0, key == "scale" ? 1.0f : 0.0f};
            if (!readVector(value, 2, 3, v)) fail(at, key, expected("[x, y] or [x, y, z]", value));
            (key == "position" ? out.position : out.scale) = Vec3(v[0], v[1], v[2]);
        } else if (key == "rotation") {
            // A single number turns about the z axis, the usual case in a 2D scene; a list must
            // have exactly three angles.
            float v[3] = {0, 0, 0};
            if (auto degrees = number(value))
                out.rotation = angleAxis(*degrees, Vec3(0, 0, 1));
            else if (readVector(value, 3, 3, v))
                out.rotation = fromEulerDegrees(Vec3(v[0], v[1], v[2]));
            else
                fail(at, key, expected("degrees about z or [x, y, z] Euler degrees", value));
        } else {
            // Not a fault at this point: the caller still has to try the key as a list of
            // components or children, or inside an override as a component type.
            return false;
        }
        return true;
    }

    // Adds behind the components already there. In a placement or an override the template's own
    // components therefore stay, and a second one of the same type can be added.
    void appendComponents(const Json& list, const std::string& path, ObjectSpec& out) {
        if (!list.is_array()) fail(Origin{file_, path}, "components", expected("a list", list));
        for (const Json& c : list) out.components.push_back(parseComponent(c, path));
    }

    void appendChildren(const Json& list, const std::string& path, ObjectSpec& out) {
        if (!list.is_array()) fail(Origin{file_, path}, "children", expected("a list", list));
        // The reference to the new child stays good during the call, because parsing it adds to
        // the child's own list and not to this one.
        for (const Json& c : list) parseObject(c, path, out.children.emplace_back());
    }

    // Returns the registered entry itself, not a copy. Its address identifies the type later, when
    // overrideComponent looks for a component to change.
    const ComponentTypes::Entry& componentType(const std::string& name, const Origin& at) const {
        const ComponentTypes::Entry* entry = table_.folder().types->find(name);
        if (!entry) fail(at, "unknown component type " + inQuotes(name));
        return *entry;
    }

    ComponentSpec parseComponent(const Json& j, const std::string& path) {
        Origin at{file_, path};
        if (!j.is_object()) fail(at, "components", expected("an object with a \"type\"", j));
        auto type = j.find("type");
        if (type == j.end() || !type->is_string()) fail(at, "a component needs a \"type\"");
        ComponentSpec spec;
        // Set before the values are recorded, because the messages of setComponentValues take the
        // type's name from it.
        spec.type = &componentType(type->get<std::string>(), at);
        setComponentValues(j, path, spec, {"type"});
        return spec;
    }

    /// Records a component's field values (replacing earlier ones of the same name) and its
    /// "enabled" flag; keys in `skip` are not fields.
    void setComponentValues(const Json& j, const std::string& path, ComponentSpec& spec,
                            std::initializer_list<std::string_view> skip) {
        // Field names are not checked against the component here. That happens in checkTree, once
        // a detached component can list what it has.
        Origin at{file_, path};
        for (const auto& [key, value] : j.items()) {
            if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
            if (key == "enabled") {
                if (!value.is_boolean())
                    fail(at, std::string(spec.type->name) + ".enabled", expected("true or false", value));
                spec.enabled = value.get<bool>();
                continue;
            }
            // The value gets the scope of the file it is written in, even when it overrides a
            // template's field. A path in a scene's override thus starts at the scene's top level,
            // while the template's remaining values still start at the root of their copy.
            FieldValue field{key, value, fileScope_, at};
            // A field is replaced as a whole, without merging. If the template wrote a record
            // {"a": 1, "b": 2} and the override writes {"a": 3}, b counts as not written.
            auto same = std::find_if(spec.fields.begin(), spec.fields.end(),
                                     [&field](const FieldValue& f) { return f.name == field.name; });
            if (same != spec.fields.end())
                *same = std::move(field);
            else
                spec.fields.push_back(std::move(field));
        }
    }

    void parsePlacement(const Json& j, const std::string& parentPath, ObjectSpec& out) {
        Origin at{file_, parentPath};
        const Json& name = j["template"];
        // Checked before the name is used to form a file path or a table key.
        if (!name.is_string() || !isContentName(name.get_ref<const std::string&>()))
            fail(at, "template", expected("a template name such as \"ships/Falcon\"", name));
        // May parse and check further files before it returns, and throws when the template is one
        // of those being parsed now.
        const FileTemplate& source = table_.forPlacement(name.get<std::string>(), at);
        // A full copy, so that the shifting and overriding below leave the loaded template as it
        // was for its other uses.
        out = source.spec();
        // Moves the copy's numbers past those in use. With nextScope_ at 1 and a template that
        // uses 2 scopes, 0 and 1 become 1 and 2, and the next free number is 3; a second copy then
        // gets 3 and 4. Without this, a path in one copy could start from another.
        shiftScopes(out, nextScope_);
        nextScope_ += source.scopeCount();

        // Renaming comes first so that the paths below, in messages and in added children, show
        // the name this placement ends up with.
        if (auto n = j.find("name"); n != j.end()) applyProperty("name", *n, parentPath, out);
        const std::string path = joinPath(parentPath, out.name);
        for (const auto& [key, value] : j.items()) {
            if (key == "template" || key == "name" || key == "overrides" ||
                applyProperty(key, value, path, out))
                continue;
            if (key == "components") {
                appendComponents(value, path, out);
            } else if (key == "children") {
                appendChildren(value, path, out);
            } else {
                fail(Origin{file_, path}, "unknown key " + inQuotes(key));
            }
        }
        // Applied after the loop, so an override can also reach a child that this same placement
        // has added, and overrides of the root win over the placement's own keys.
        if (auto overrides = j.find("overrides"); overrides != j.end()) applyOverrides(*overrides, path, out);
    }

    void applyOverrides(const Json& overrides, const std::string& path, ObjectSpec& placed) {
        Origin at{file_, path};
        if (!overrides.is_object())
            fail(at, "overrides", expected("an object of \"Child/Path\": {...} entries", overrides));
        for (const auto& [targetPath, body] : overrides.items()) {
            // The path is looked up in the tree as it stands now. Entries come in key order, so
            // when one entry renames an object, those after it find the object under its new name.
            ObjectSpec* target = findInside(placed, targetPath);
            if (!target) fail(at, "overrides", "no object " + inQuotes(targetPath) + " in the template");
            // The root's own entry would otherwise show a trailing slash or "/." in messages.
            const std::string objectPath =
                targetPath.empty() || targetPath == "." ? path : path + "/" + targetPath;
            Origin there{file_, objectPath};
            if (!body.is_object()) fail(there, "overrides", expected("an object", body));
            for (const auto& [key, value] : body.items()) {
                // Object properties and the two list keys are tried first; whatever is left must
                // be the name of a component type on the target.
                if (applyProperty(key, value, objectPath, *target)) {
                    continue;
                } else if (key == "components") {
                    appendComponents(value, objectPath, *target);
                } else if (key == "children") {
                    appendChildren(value, objectPath, *target);
                } else {
                    overrideComponent(key, value, objectPath, *target);
                }
            }
        }
    }

    void overrideComponent(const std::string& typeName, const Json& values, const std::string& objectPath,
                           ObjectSpec& target) {
        Origin at{file_, objectPath};
        const ComponentTypes::Entry& type = componentType(typeName, at);
        // Compares entry addresses, not names, and stops at the first match. When an object has
        // two components of one type, an override changes the first.
        auto it = std::find_if(target.components.begin(), target.components.end(),
                               [&](const ComponentSpec& c) { return c.type == &type; });
        if (it == target.components.end()) fail(at, "overrides", "no " + typeName + " component to override");
        if (!values.is_object()) fail(at, typeName, expected("an object of field values", values));
        // Nothing is skipped here, as the type is the key of the entry and not a member of the
        // values.
        setComponentValues(values, objectPath, *it, {});
    }

    /// The object at `path` inside a placed template ("" or "." is its root).
    static ObjectSpec* findInside(ObjectSpec& root, std::string_view path) {
        // The cast gives back the write access the caller had: root came in as non-const, and the
        // search returns root or something below it.
        return const_cast<ObjectSpec*>(findObjectSpec(root, path));
    }

    // Adds the same offset to object ids and to the values that refer to them, so each pair still
    // matches. Objects that are not the root of a copy hold kSceneScope and must keep it.
    static void shiftScopes(ObjectSpec& spec, int offset) {
        if (spec.scopeId != kSceneScope) spec.scopeId += offset;
        for (ComponentSpec& c : spec.components)
            for (FieldValue& f : c.fields)
                if (f.scope != kSceneScope) f.scope += offset;
        for (ObjectSpec& child : spec.children) shiftScopes(child, offset);
    }

    TemplateTable& table_;
    std::shared_ptr<const std::string> file_;
    // Goes onto the values written in this file; values copied in from a template keep their own
    // shifted numbers.
    int fileScope_;
    // Rises with each placement by the number of scopes the copied tree brings.
    int nextScope_;
};

// Changes the id and the values that point to it together, or their paths would no longer resolve.
// The caller picks a target number that no other object in the tree uses.
void renumberScope(ObjectSpec& spec, int from, int to) {
    if (spec.scopeId == from) spec.scopeId = to;
    for (ComponentSpec& c : spec.components)
        for (FieldValue& f : c.fields)
            if (f.scope == from) f.scope = to;
    for (ObjectSpec& child : spec.children) renumberScope(child, from, to);
}

// ---------------------------------------------------------------------------------------------
// Walking a tree: resolving paths, reading field values into components.

/// What one walk over a tree does with the field values it meets.
enum class Mode {
    Check,   ///< read every value into detached components; check paths and component refs
    Values,  ///< write plain values and template refs into the built components
    Refs,    ///< write object and component refs, once every object of the build exists
};

// The state one pass over a tree carries with it. Field readers hold it by reference and take from
// it the mode, the template table and the place in the tree from which paths start.
struct Walk {
    Mode mode;
    const TemplateTable& table;
    TemplateTable* loader = nullptr;  ///< loads the templates that fields name; check mode only
    const std::vector<ObjectSpec>* sceneRoots = nullptr;  ///< the top level, when a scene is walked
    std::vector<const ObjectSpec*> chain;                 ///< the current object and its ancestors
    // Filled for the whole tree before the first value is read, because a component reference may
    // point at an object that comes later in the tree.
    std::unordered_map<const ObjectSpec*, std::vector<std::unique_ptr<Component>>> detached;
    // Filled by TreeBuilder::fill; reference fields use it to get from a spec to the live object
    // made from it.
    std::unordered_map<const ObjectSpec*, SceneObject*> built;

    /// The object a value's path names, or nullptr.
    const ObjectSpec* resolve(int scope, std::string_view path) const {
        const ObjectSpec* at = nullptr;
        if (scope == kSceneScope) {
            // Templates and data records are walked without a top level, so a scene path in them
            // finds nothing and is reported by the caller.
            if (!sceneRoots) return nullptr;
            auto slash = path.find('/');
            for (const ObjectSpec& root : *sceneRoots)
                if (root.name == path.substr(0, slash)) {
                    at = &root;
                    break;
                }
            // The first name picked the top-level object; the rest is searched below it. An empty
            // rest names that object itself.
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        } else {
            // Searches from the current object outwards. The copy a value belongs to is the object
            // itself or one of its ancestors, so the chain is enough and the rest of the tree need
            // not be searched.
            for (auto it = chain.rbegin(); it != chain.rend() && !at; ++it)
                if ((*it)->scopeId == scope) at = *it;
            if (path == ".") path = {};
        }
        return at ? findObjectSpec(*at, path) : nullptr;
    }
};

// Connects a component's fields() to JSON: the component names its members one after another, and
// this class looks up the written value for each and converts it. Subclasses decide where the
// value is found. The same fields() call serves checking and both building passes.
class FieldReader : public FieldVisitor {
  public:
    explicit FieldReader(Walk& walk) : walk_(walk) {}

    void visit(std::string_view name, bool& v) override { read(name, v); }
    void visit(std::string_view name, int& v) override { read(name, v); }
    void visit(std::string_view name, std::uint8_t& v) override { read(name, v); }
    void visit(std::string_view name, float& v) override { read(name, v); }
    void visit(std::string_view name, std::string& v) override { read(name, v); }
    void visit(std::string_view name, Vec2& v) override { read(name, v); }
    void visit(std::string_view name, Vec3& v) override { read(name, v); }
    void visit(std::string_view name, Color& v) override { read(name, v); }
    void visit(std::string_view name, LayerMask& v) override { read(name, v); }
    void visit(std::string_view name, Gradient& v) override { read(name, v); }
    void visit(std::string_view name, EaseCurve& v) override { read(name, v); }
    void visit(std::string_view name, TemplateRef& v) override { read(name, v); }
    void visit(std::string_view name, ObjectRef& v) override { read(name, v); }
    void visit(std::string_view name, ComponentRef& v) override { read(name, v); }
    void visit(std::string_view name, ArrayField& v) override { read(name, v); }
    void visit(std::string_view name, RecordField& v) override { read(name, v); }
    void visit(std::string_view name, EnumField& v) override { read(name, v); }
    void visit(std::string_view name, DataField& v) override { read(name, v); }

  protected:
    /// The value written for field `name`, with where it was written and its label for messages.
    virtual const Json* find(std::string_view name, const FieldValue*& source, std::string& label) = 0;

    /// In check mode, every field `fields()` listed; for "unknown field" messages.
    std::vector<std::string> known_;
    Walk& walk_;

  private:
    // Every visit overload ends here, and the type of value selects the matching readValue at
    // compile time.
    template <class T>
    void read(std::string_view name, T& value) {
        // Recorded before the lookup, so that a field counts as known even when the file does not
        // write it.
        if (walk_.mode == Mode::Check) known_.emplace_back(name);
        const FieldValue* source = nullptr;
        std::string label;
        // A field that is not written is left alone and keeps the default the component gave it.
        if (const Json* j = find(name, source, label)) readValue(*j, *source, label, value);
    }

    // True for checking and for the values pass. Plain readers return at once in the references
    // pass, which would otherwise write their values a second time.
    bool plainPass() const { return walk_.mode != Mode::Refs; }

    void readValue(const Json& j, const FieldValue& src, const std::string& label, bool& v) {
        if (!plainPass()) return;
        if (!j.is_boolean()) fail(src.origin, label, expected("true or false", j));
        v = j.get<bool>();
    }
    void readValue(const Json& j, const FieldValue& src, const std::string& label, int& v) {
        if (!plainPass()) return;
        auto n = wholeNumber(j);
        if (!n) fail(src.origin, label, expected("a whole number", j));
        // wholeNumber allows 64 bits, so the narrower range has to be tested before the cast;
        // 3000000000 is refused and does not wrap to a negative number.
        if (*n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
            fail(src.origin, label, shown(j) + " is out of range");
        v = static_cast<int>(*n);
    }
    void readValue(const Json& j, const FieldValue& src, const std::string& label, std::uint8_t& v) {
        if (!plainPass()) return;
        auto n = wholeNumber(j);
        if (!n || *n < 0 || *n > 255) fail(src.origin, label, expected("a whole number 0..255", j));
        v = static_cast<std::uint8_t>(*n);
    }
    void readValue(const Json& j, const FieldValue& src, const std::string& label, float& v) {
        if (!plainPass()) return;
        auto n = number(j);
        if (!n || !std::isfinite(*n)) fail(src.origin, label, expected("a number", j));
        v = *n;
    }
    void readValue(const Json& j, const FieldValue& src, const std::string& label, std::string& v) {
        if (!plainPass()) return;
        if (!j.is_string()) fail(src.origin, label, expected("a string", j));
        v = j.get<std::string>();
    }
    void readValue(const Json& j, const FieldValue& src, const std::string& label, Vec2& v) {
        if (!plainPass()) return;
        // Needs no preset, because a list of exactly two numbers fills both entries.
        float parts[2];
        if (!readVector(j, 2, 2, parts)) fail(src.origin, label, expected("[x, y]", j));
        v = Vec2(parts[0], parts[1]);
    }
    void readValue(const Json& j, const FieldValue& src, const std::string& label, Vec3& v) {
        if (!plainPass()) return;
        // z is preset for the two-number form, so [1, 2] gives (1, 2, 0).
        float parts[3] = {0, 0, 0};
        if (!readVector(j, 2, 3, parts)) fail(src.origin, label, expected("[x, y] or [x, y, z]", j));
        v = Vec3(parts[0], parts[1], parts[2]);
    }
    void readValue(const Json& j, const FieldValue& src, const std::string& label, Color& v) {
        if (!plainPass()) return;
        auto c = readColor(j);
        if (!c) fail(src.origin, label, expected(kColorForm, j));
        v = *c;
    }
    void readValue(const Json& j, const FieldValue& src, const std::string& label, LayerMask& v) {
        if (!plainPass()) return;
        // A number is the mask itself, bit by bit, and not the index of a layer: 3 sets the two
        // lowest bits. To name layer 3 by its number, the file writes [3].
        if (j.is_number()) {
            auto n = wholeNumber(j);
            if (!n || *n < 0 || *n > 0xFFFFFFFFll) fail(src.origin, label, expected("a 32-bit mask", j));
            v.bits = static_cast<std::uint32_t>(*n);
            return;
        }
        // A lone layer name is wrapped into a list of one, so both forms share the loop below.
        const Json list = j.is_string() ? Json::array({j}) : j;
        if (!list.is_array())
            fail(src.origin, label, expected("a list of layer names or numbers, or a mask", j));
        LayerMask mask;
        for (const Json& layer : list) {
            std::string problem;
            auto index = readLayer(layer, problem);
            if (!index) fail(src.origin, label, problem);
            // Layers are joined with a bitwise or, so their order does not matter and naming one
            // twice changes nothing.
            mask.bits |= LayerMask::of(*index).bits;
        }
        v = mask;
    }
    void readValue(const Json& j, const FieldValue& src, const std::string& label, Gradient& v) {
        if (!plainPass()) return;
        if (!j.is_object())
            fail(src.origin, label, expected("{\"colorKeys\": [...], \"alphaKeys\": [...]}", j));
        // Built apart and moved in at the end, so the written gradient replaces the field's old
        // one. Keys stay in the order of the file; nothing sorts them or limits their times here.
        Gradient g;
        for (const auto& [key, keys] : j.items()) {
            const std::string keyLabel = label + "." + key;
            if (key != "colorKeys" && key != "alphaKeys")
                fail(src.origin, label, "unknown key " + inQuotes(key));
            if (!keys.is_array()) fail(src.origin, keyLabel, expected("a list", keys));
            for (std::size_t i = 0; i < keys.size(); ++i)
                readGradientKey(keys[i], src, keyLabel + "[" + std::to_string(i) + "]", key == "colorKeys",
                                g);
        }
        v = std::move(g);
    }
    void readGradientKey(const Json& key, const FieldValue& src, const std::string& label, bool isColor,
                         Gradient& g) {
        const char* valueName = isColor ? "color" : "alpha";
        // The size test refuses extra members: with time and the value both present, a third could
        // only be a mistake.
        if (!key.is_object() || !key.contains("time") || !key.contains(valueName) || key.size() != 2)
            fail(src.origin, label,
                 expected(isColor ? "{\"color\": ..., \"time\": t}" : "{\"alpha\": a, \"time\": t}", key));
        auto time = number(key["time"]);
        if (!time) fail(src.origin, label + ".time", expected("a number", key["time"]));
        if (isColor) {
            auto c = readColor(key["color"]);
            if (!c) fail(src.origin, label + ".color", expected(kColorForm, key["color"]));
            g.colorKeys.push_back({*c, *time});
        } else {
            auto a = number(key["alpha"]);
            if (!a) fail(src.origin, label + ".alpha", expected("a number", key["alpha"]));
            g.alphaKeys.push_back({*a, *time});
        }
    }
    void readValue(const Json& j, const FieldValue& src, const std::string& label, EaseCurve& v) {
        if (!plainPass()) return;
        if (!j.is_array()) fail(src.origin, label, expected("a list of [t, value] keys", j));
        // Collected in a new curve, so the written keys replace the defaults and do not add to
        // them. An empty list gives a curve without keys from the file.
        EaseCurve curve;
        for (const Json& key : j) {
            float parts[2];
            if (!readVector(key, 2, 2, parts)) fail(src.origin, label, expected("a [t, value] key", key));
            curve.keys.emplace_back(parts[0], parts[1]);
        }
        v = std::move(curve);
    }
    void readValue(const Json& j, const FieldValue& src, const std::string& label, TemplateRef& v) {
        if (!plainPass()) return;
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string() || !isContentName(j.get_ref<const std::string&>()))
            fail(src.origin, label, expected("a template name such as \"ships/Falcon\", or null", j));
        const std::string& name = j.get_ref<const std::string&>();
        // The file is looked for here as well as in the loader, because here the message can name
        // the field and not just the object.
        if (walk_.mode == Mode::Check) {
            if (!std::filesystem::is_regular_file(walk_.table.folder().templateFile(name)))
                fail(src.origin, label,
                     "template " + inQuotes(name) + " not found (no file " +
                         walk_.table.folder().templateFile(name).string() + ")");
            // Uses require and not forPlacement: a field may name a template that is still being
            // checked, even its own, since a reference copies nothing into the tree.
            walk_.loader->require(name, src.origin);
        }
        // Works in the values pass without a loader because the check pass has put the template
        // into the table; refTo throws if it is not there.
        v = walk_.table.refTo(name);
    }
    /// The object a reference names ({"object": "Path"}), or nullptr for null.
    const ObjectSpec* referenced(const Json& j, const FieldValue& src, const std::string& label) {
        // Null is a legal way to write "no object", so it has to be told apart from a path that
        // finds nothing, which fails.
        if (j.is_null()) return nullptr;
        auto path = j.is_object() && j.size() == 1 ? j.find("object") : j.end();
        if (path == j.end() || !path->is_string())
            fail(src.origin, label, expected("{\"object\": \"Path/To/Object\"} or null", j));
        // Starts from the scope of the file that wrote the value, which may differ from that of
        // the component it is written into.
        const ObjectSpec* target = walk_.resolve(src.scope, path->get_ref<const std::string&>());
        if (!target) fail(src.origin, label, "no object at " + inQuotes(path->get_ref<const std::string&>()));
        return target;
    }
    void readValue(const Json& j, const FieldValue& src, const std::string& label, ObjectRef& v) {
        // Skipped in the values pass. The check pass resolves the path to find faults but does not
        // assign, since no live object exists yet.
        if (walk_.mode == Mode::Values) return;
        const ObjectSpec* target = referenced(j, src, label);
        if (walk_.mode == Mode::Refs) v = target ? ObjectRef(walk_.built.at(target)) : ObjectRef();
    }
    void readValue(const Json& j, const FieldValue& src, const std::string& label, ComponentRef& v) {
        // As with object references, the work is done in the check and references passes.
        if (walk_.mode == Mode::Values) return;
        const ObjectSpec* target = referenced(j, src, label);
        if (!target) return;
        if (walk_.mode == Mode::Check) {
            const auto& candidates = walk_.detached[target];
            bool found = std::any_of(candidates.begin(), candidates.end(),
                                     [&](const std::unique_ptr<Component>& c) { return v.accepts(*c); });
            if (!found)
                fail(src.origin, label,
                     inQuotes(j["object"].get<std::string>()) + " has no " + std::string(v.typeName()) +
                         " component");
        } else if (!v.assignFrom(*walk_.built.at(target))) {
            // Reached in the references pass, when the live target offers no component of the
            // wanted type.
            fail(src.origin, label,
                 inQuotes(j["object"].get<std::string>()) + " has no " + std::string(v.typeName()));
        }
    }
    void readValue(const Json& j, const FieldValue& src, const std::string& label, DataField& v) {
        if (!plainPass()) return;
        if (j.is_null()) {
            v.set(nullptr);
            return;
        }
        if (!j.is_string() || !isContentName(j.get_ref<const std::string&>()))
            fail(src.origin, label, expected("a data file name such as \"ships/Falcon\", or null", j));
        const std::string& name = j.get_ref<const std::string&>();
        // The check pass reads the file, or finds it already read, and the values pass fetches
        // that stored record. Fields that name the same file are handed the same record.
        v.set(walk_.mode == Mode::Check ? walk_.loader->requireData(name, v, src.origin)
                                        : walk_.table.dataRecord(name));
    }
    void readValue(const Json& j, const FieldValue& src, const std::string& label, ArrayField& v);
    void readValue(const Json& j, const FieldValue& src, const std::string& label, RecordField& v);
    // The value stored is the name's position in the list: with names "Off" and "On", the text
    // "On" gives 1. The list for the message is put together during the search, so on failure it
    // holds all the names.
    void readValue(const Json& j, const FieldValue& src, const std::string& label, EnumField& v) {
        if (!plainPass()) return;
        std::string allowed;
        for (std::size_t i = 0; i < v.names().size(); ++i) {
            if (j.is_string() && j.get_ref<const std::string&>() == v.names()[i]) {
                v.set(static_cast<int>(i));
                return;
            }
            allowed += (i ? ", " : "") + inQuotes(v.names()[i]);
        }
        fail(src.origin, label, expected("one of " + allowed, j));
    }
};

/// The fields of one component, as written (template values with their overrides laid over).
class ComponentReader final : public FieldReader {
  public:
    // Keeps references to both arguments, so the walk and the spec must outlive the reader.
    ComponentReader(Walk& walk, const ComponentSpec& spec) : FieldReader(walk), spec_(spec) {}

    /// Fails on a value that names no field of the component.
    void checkAllKnown() const {
        for (const FieldValue& f : spec_.fields)
            if (std::find(known_.begin(), known_.end(), f.name) == known_.end())
                fail(f.origin, std::string(spec_.type->name) + "." + f.name, "no such field" + knownList());
    }

  protected:
    // Hands back the written entry as the source too, so each field keeps its own scope and origin
    // even when the template wrote one and an override another.
    const Json* find(std::string_view name, const FieldValue*& source, std::string& label) override {
        for (const FieldValue& f : spec_.fields)
            if (f.name == name) {
                source = &f;
                label = std::string(spec_.type->name) + "." + f.name;
                return &f.value;
            }
        return nullptr;
    }

  private:
    std::string knownList() const {
        std::string list;
        for (const std::string& k : known_) list += (list.empty() ? "" : ", ") + k;
        return " (" + std::string(spec_.type->name) + " has " + (list.empty() ? "no fields" : list) + ")";
    }

    const ComponentSpec& spec_;
};

/// The fields of a record value: a JSON object.
class RecordReader final : public FieldReader {
  public:
    // Holds the JSON object and the source by reference; both must live as long as the reader.
    // Values inside the record take scope and origin from the field that contains it.
    RecordReader(Walk& walk, const Json& object, const FieldValue& source, std::string label)
        : FieldReader(walk), object_(object), source_(source), label_(std::move(label)) {}

    // As for components, this relies on the record's fields having been visited in check mode
    // first.
    void checkAllKnown() const {
        for (const auto& [key, value] : object_.items())
            if (std::find(known_.begin(), known_.end(), key) == known_.end()) {
                std::string list;
                for (const std::string& k : known_) list += (list.empty() ? "" : ", ") + k;
                fail(source_.origin, label_ + "." + key, "no such field (the record has " + list + ")");
            }
    }

  protected:
    const Json* find(std::string_view name, const FieldValue*& source, std::string& label) override {
        auto it = object_.find(name);
        if (it == object_.end()) return nullptr;
        source = &source_;
        // Labels grow with the nesting, so a fault deep inside shows its full route, such as
        // "Type.field.inner".
        label = label_ + "." + std::string(name);
        return &*it;
    }

  private:
    const Json& object_;
    const FieldValue& source_;
    std::string label_;
};

/// One element of a list value, visited under its index.
class ElementReader final : public FieldReader {
  public:
    ElementReader(Walk& walk, const Json& element, const FieldValue& source, std::string label)
        : FieldReader(walk), element_(element), source_(source), label_(std::move(label)) {}

  protected:
    // Ignores the name it is asked for: one element is one value, and its index is already part of
    // the label.
    const Json* find(std::string_view, const FieldValue*& source, std::string& label) override {
        source = &source_;
        label = label_;
        return &element_;
    }

  private:
    const Json& element_;
    const FieldValue& source_;
    std::string label_;
};

// Has no early return for the references pass, because the elements may be references. Plain
// elements sort themselves out through their own readers.
void FieldReader::readValue(const Json& j, const FieldValue& src, const std::string& label, ArrayField& v) {
    if (!j.is_array()) fail(src.origin, label, expected("a list", j));
    // Takes the length of the written list. When the references pass comes by, the values pass has
    // already set it, so the elements filled then are not resized again.
    if (v.size() != j.size()) v.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        ElementReader element(walk_, j[i], src, label + "[" + std::to_string(i) + "]");
        v.visitElement(i, element);
    }
}

// Runs in all three modes for the same reason as lists: a record may hold both plain values and
// references.
void FieldReader::readValue(const Json& j, const FieldValue& src, const std::string& label, RecordField& v) {
    if (!j.is_object()) fail(src.origin, label, expected("an object of field values", j));
    RecordReader record(walk_, j, src, label);
    v.visitFields(record);
    // Outside check mode the known names are not collected, and the test would refuse each written
    // field.
    if (walk_.mode == Mode::Check) record.checkAllKnown();
}

template <class F>
void forEachObject(const ObjectSpec& spec, Walk& walk, F&& f) {
    // Pushed before f is called, so a path can start from the object itself as well as from an
    // ancestor. Parents are visited before their children.
    walk.chain.push_back(&spec);
    f(spec);
    // Passes f on by name, without forwarding, because it is called again for each child.
    for (const ObjectSpec& child : spec.children) forEachObject(child, walk, f);
    walk.chain.pop_back();
}

void makeDetached(const ObjectSpec& spec, Walk& walk) {
    // Makes the entry even for an object without components, which the check relies on when it
    // looks up each spec with at().
    auto& list = walk.detached[&spec];
    // Keeps the order of the spec's components, so that index i means the same component in both
    // lists.
    for (const ComponentSpec& c : spec.components) list.push_back(c.type->makeDetached());
    for (const ObjectSpec& child : spec.children) makeDetached(child, walk);
}

/// Reads every value of a tree into detached components, so that every fault shows before any
/// object is built. `roots` is the scene's top level, or the one root of a template.
void checkTree(TemplateTable& table, const std::vector<ObjectSpec>* sceneRoots,
               const ObjectSpec* templateRoot) {
    // The table is given twice: read-only for lookups, and as the loader that may add templates
    // and records to it.
    Walk walk{Mode::Check, table, &table, sceneRoots};
    auto check = [&](const ObjectSpec& spec) {
        const auto& instances = walk.detached.at(&spec);
        for (std::size_t i = 0; i < spec.components.size(); ++i) {
            ComponentReader reader(walk, spec.components[i]);
            // Writes the values into throwaway components. The result is dropped with the walk;
            // what remains is the knowledge that the values can be read, plus the files loaded on
            // the way.
            instances[i]->fields(reader);
            reader.checkAllKnown();
        }
    };
    if (sceneRoots) {
        // Two loops and not one, because a reference under the first top-level object may name a
        // component under the last.
        for (const ObjectSpec& root : *sceneRoots) makeDetached(root, walk);
        for (const ObjectSpec& root : *sceneRoots) forEachObject(root, walk, check);
    } else {
        // A template has a single root and no scene around it, so its paths must resolve inside
        // its own tree.
        makeDetached(*templateRoot, walk);
        forEachObject(*templateRoot, walk, check);
    }
}

// ---------------------------------------------------------------------------------------------
// Building objects from a checked tree.

class TreeBuilder {
  public:
    // Has no loader, since building must not read files; the values pass does not ask for one.
    TreeBuilder(const TemplateTable& table, const std::vector<ObjectSpec>* sceneRoots)
        : walk_{Mode::Values, table, nullptr, sceneRoots} {}

    /// Makes `object` what `spec` describes, its children included (values and references come later).
    void fill(SceneObject& object, const ObjectSpec& spec) {
        object.name = spec.name;
        object.tag = spec.tag;
        object.setLayer(spec.layer);
        object.setActive(spec.active);
        object.localPosition = spec.position;
        object.setLocalRotation(spec.rotation);
        object.localScale = spec.scale;
        // Recorded for each object as it is made, so that the references pass can turn the spec a
        // path finds into this object.
        walk_.built[&spec] = &object;
        // Used up before the recursion below, and filled in the order of the spec so that
        // applyFields can pair the two by index.
        auto& made = components_[&spec];
        for (const ComponentSpec& c : spec.components) {
            Component& component = c.type->create(object);
            // Called just when the file, or an override, wrote the flag.
            if (c.enabled) component.setEnabled(*c.enabled);
            made.push_back(&component);
        }
        for (const ObjectSpec& child : spec.children) fill(object.createChild(child.name), child);
    }

    /// Writes the field values, then the references, over every object filled so far.
    void applyFields(const std::vector<const ObjectSpec*>& roots) {
        // Two full rounds over all the roots, values before references: lists then have their
        // final length when the references in them are written.
        for (Mode mode : {Mode::Values, Mode::Refs}) {
            walk_.mode = mode;
            for (const ObjectSpec* root : roots)
                forEachObject(*root, walk_, [&](const ObjectSpec& spec) {
                    const auto& made = components_.at(&spec);
                    for (std::size_t i = 0; i < spec.components.size(); ++i) {
                        ComponentReader reader(walk_, spec.components[i]);
                        // The names are not checked again here; checkTree has done it for this
                        // tree.
                        made[i]->fields(reader);
                    }
                });
        }
    }

  private:
    Walk walk_;
    std::unordered_map<const ObjectSpec*, std::vector<Component*>> components_;
};

void FileTemplate::build(SceneObject& root) const {
    // Holding the shared pointer keeps the table, and with it this template, alive until the build
    // is done.
    auto table = table_.lock();
    if (!table) throw ContentError("template \"" + fileName_ + "\" was used after its content was released");
    // Each build has its own builder and so its own map from specs to objects; nothing from one
    // copy is seen by the next. There is no scene top level, so the template's paths stay inside
    // the copy.
    TreeBuilder builder(*table, nullptr);
    // The caller provides the root object, and the template fills it, overwriting its name, tag
    // and transform.
    builder.fill(root, root_);
    builder.applyFields({&root_});
}

const FileTemplate& TemplateTable::forPlacement(const std::string& name, const Origin& at) {
    // If A places B and B places A, A is still in the set when B asks for it. Copying would have
    // no end, so it is refused here; naming a template in a field does not pass through this test.
    if (parsing_.contains(name))
        fail(at, "template " + inQuotes(name) + " places itself, directly or through others");
    return load(name, at);
}

const FileTemplate& TemplateTable::load(const std::string& name, const Origin& at) {
    // A name is parsed once for this table. This also ends the recursion when a template being
    // checked names itself in a field.
    if (auto it = templates_.find(name); it != templates_.end()) return *it->second;
    const std::filesystem::path path = folder_.templateFile(name);
    if (!std::filesystem::is_regular_file(path))
        fail(at, "template " + inQuotes(name) + " not found (no file " + path.string() + ")");

    parsing_.insert(name);
    // The file's own values get scope 0, and placed copies are numbered from 1.
    FileParser parser(*this, path.string(), 0, 1);
    ObjectSpec root;
    // A root without a name takes the file's: "ships/Falcon" becomes an object called "Falcon".
    parser.parseObject(readJsonFile(path, path.string()), "", root, path.stem().string());
    // The root of a template file is the start of its own paths, also when the file itself
    // places another template (a variant).
    if (root.scopeId != kSceneScope) renumberScope(root, root.scopeId, 0);
    // An ordinary root still has kSceneScope at this point and becomes the start of its file's
    // paths here. For a variant it repeats what the renumbering has just done.
    root.scopeId = 0;
    // Parsing is over, so other templates may place this one from here on.
    parsing_.erase(name);

    auto made = std::make_unique<FileTemplate>(name, std::move(root), parser.scopeCount(), weak_from_this());
    // Taken before the owner moves into the map. Moving a unique_ptr does not move the object it
    // points to, so the reference still holds afterwards.
    const FileTemplate& loaded = *made;
    templates_.emplace(name, std::move(made));
    // Comes after the template has entered the map, because the check loads the templates its
    // fields name, and those may name this one in turn. Checking first would load the same files
    // round and round.
    checkTree(*this, nullptr, &loaded.spec());
    return loaded;
}

std::shared_ptr<const void> TemplateTable::requireData(const std::string& name, const DataField& field,
                                                      const Origin& at) {
    // A record is read once for this table. A later field gets the same one, provided it expects
    // the same type.
    if (auto it = data_.find(name); it != data_.end()) {
        if (it->second.type != field.recordType())
            fail(at, "data file " + inQuotes(name) + " is already used as a record of another kind");
        return it->second.record;
    }
    const std::filesystem::path path = folder_.dataFile(name);
    if (!std::filesystem::is_regular_file(path))
        fail(at, "data file " + inQuotes(name) + " not found (no file " + path.string() + ")");
    const Json file = readJsonFile(path, path.string());
    // Supplies just the origin for messages and the scope; its own value is not read, as the
    // reader works on the file's object directly.
    const FieldValue source{"", Json(), kSceneScope, Origin{std::make_shared<const std::string>(path.string()), ""}};
    if (!file.is_object()) fail(source.origin, expected("an object of field values", file));
    // A record file stands on its own: its values name no objects of the scene that uses it.
    Walk walk{Mode::Check, *this, this, nullptr};
    RecordReader reader(walk, file, source, path.stem().string());
    // Reads the file's fields through the reader into a new record of the type the field asks for.
    auto record = field.makeRecord(reader);
    // Must follow makeRecord, and comes before the record is stored, so a file with an unknown
    // field does not enter the table.
    reader.checkAllKnown();
    data_.emplace(name, DataRecord{field.recordType(), record});
    return record;
}

std::shared_ptr<const void> TemplateTable::dataRecord(const std::string& name) const {
    auto it = data_.find(name);
    // Throws and does not return null, since null already stands for a field that was written as
    // "no record".
    if (it == data_.end()) throw ContentError("data file \"" + name + "\" was not loaded");
    return it->second.record;
}

TemplateRef TemplateTable::refTo(const std::string& name) const {
    auto it = templates_.find(name);
    if (it == templates_.end()) throw ContentError("template \"" + name + "\" was not loaded");
    // The reference owns a share of the whole table, so the template stays usable, along with the
    // templates and records it names, after the load itself is over.
    return TemplateRef(shared_from_this(), it->second.get());
}

// ---------------------------------------------------------------------------------------------
// Scene files.

class FileSceneBlueprint final : public SceneBlueprint {
  public:
    // Keeps the table alive next to the tree, because building looks up the templates and records
    // that the values name.
    FileSceneBlueprint(std::shared_ptr<TemplateTable> table, std::vector<ObjectSpec> roots, float physicsStep)
        : table_(std::move(table)), roots_(std::move(roots)), physicsStep_(physicsStep) {}

    void build(Scene& scene) const override {
        // Every scene sets the step it runs at, so one scene's choice never carries into the next.
        scene.engine().time().fixedDeltaTime = physicsStep_;
        // A new builder for each call and an unchanged tree mean that the same blueprint can build
        // more than one scene.
        TreeBuilder builder(*table_, &roots_);
        std::vector<const ObjectSpec*> tops;
        // All top-level objects are filled before fields are applied, so a reference may point
        // from one of them into another, in either direction.
        for (const ObjectSpec& root : roots_) {
            builder.fill(scene.createObject(root.name), root);
            tops.push_back(&root);
        }
        builder.applyFields(tops);
    }

  private:
    std::shared_ptr<TemplateTable> table_;
    std::vector<ObjectSpec> roots_;
    float physicsStep_;
};

// Allows ASCII letters, digits, underscore, hyphen and space. Dots and backslashes are not among
// them, so a name carries no extension and cannot step up a folder.
bool isNamePart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ' ';
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::filesystem::path ContentFolder::sceneFile(std::string_view name) const {
    return root / "scenes" / (std::string(name) + ".json");
}

// "ships/Falcon" becomes templates/ships/Falcon.json below the root. The name is not checked here;
// callers pass it through isContentName.
std::filesystem::path ContentFolder::templateFile(std::string_view name) const {
    return root / "templates" / (std::string(name) + ".json");
}

std::filesystem::path ContentFolder::dataFile(std::string_view name) const {
    return root / "data" / (std::string(name) + ".json");
}

bool isContentName(std::string_view name) {
    if (name.empty()) return false;
    std::size_t start = 0;
    // Runs on when start equals the size, so that a trailing slash is seen: for "ships/" the last
    // part is empty and the name is refused. An empty part between two slashes or at the front
    // fails in the same way.
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        std::string_view part =
            name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (!std::all_of(part.begin(), part.end(), isNamePart)) return false;
        // That was the last part; without leaving here, start would wrap round to 0 and the loop
        // would begin again.
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

TemplateRef loadTemplate(const ContentFolder& folder, std::string_view name) {
    std::string shownName = folder.templateFile(name).string();
    if (!isContentName(name)) throw ContentError(inQuotes(name) + " is not a template name");
    // A new table for each call: the files are read anew, and nothing is shared with templates
    // loaded before. The returned reference keeps the table alive.
    auto table = std::make_shared<TemplateTable>(folder);
    const std::string key(name);
    table->require(key, Origin{std::make_shared<const std::string>(shownName), ""});
    return table->refTo(key);
}

// Stores the names and reads nothing; a missing or faulty file shows when prepare is called.
FileSceneSource::FileSceneSource(ContentFolder folder, std::string sceneName)
    : folder_(std::move(folder)), sceneName_(std::move(sceneName)) {}

// Does the reading, parsing and checking, so a blueprint that comes back has passed the checks.
// The files are read again on each call.
std::shared_ptr<const SceneBlueprint> FileSceneSource::prepare() const {
    if (!isContentName(sceneName_)) throw ContentError(inQuotes(sceneName_) + " is not a scene name");
    const std::filesystem::path path = folder_.sceneFile(sceneName_);
    const std::string shownName = path.string();
    Json file = readJsonFile(path, shownName);
    Origin top{std::make_shared<const std::string>(shownName), ""};
    if (!file.is_object()) fail(top, expected("{\"objects\": [...]}", file));
    // Used when the scene does not write a step.
    float physicsStep = kDefaultPhysicsStep;
    // The top-level keys are tested before the objects are parsed, so a mistake there is reported
    // without loading a template.
    for (const auto& [key, value] : file.items()) {
        if (key == "physicsStep") {
            if (!value.is_number() || !(value.get<double>() > 0.0 && value.get<double>() <= 0.1))
                fail(top, key, expected("seconds, more than 0 and at most 0.1", value));
            physicsStep = value.get<float>();
        } else if (key != "objects") {
            fail(top, "unknown key " + inQuotes(key));
        }
    }

    auto table = std::make_shared<TemplateTable>(folder_);
    // Values written in the scene file start their paths at the top level. They need no number of
    // their own, so the first placed copy can begin at 0.
    FileParser parser(*table, shownName, kSceneScope, 0);
    std::vector<ObjectSpec> roots;
    // A scene without an object list is allowed and builds an empty scene.
    if (auto objects = file.find("objects"); objects != file.end()) {
        if (!objects->is_array()) fail(top, "objects", expected("a list", *objects));
        for (const Json& object : *objects) parser.parseObject(object, "", roots.emplace_back());
    }
    // The list is complete by now, which matters because the check uses the addresses of the specs
    // as keys. Its walk is finished before the list is moved into the blueprint.
    checkTree(*table, &roots, nullptr);
    return std::make_shared<FileSceneBlueprint>(std::move(table), std::move(roots), physicsStep);
}

// Reads and checks without changing global state, so a faulty file leaves the layer names and the
// scene list as they were; loadSceneList applies the result.
SceneListFile readSceneListFile(const ContentFolder& folder) {
    const std::string shownName = (folder.root / "scenes.json").string();
    Json file = readJsonFile(folder.root / "scenes.json", shownName);
    Origin top{std::make_shared<const std::string>(shownName), ""};
    if (!file.is_object()) fail(top, expected("{\"layers\": {...}, \"scenes\": [...]}", file));
    SceneListFile list;
    for (const auto& [key, value] : file.items()) {
        if (key == "layers") {
            if (!value.is_object()) fail(top, key, expected("an object of \"Name\": number", value));
            for (const auto& [name, number] : value.items()) {
                auto n = wholeNumber(number);
                // Layer 0 is kept for "Default" and cannot be renamed here.
                if (!n || *n < 1 || *n >= kLayerCount)
                    fail(top, "layers." + name, expected("a layer number 1..31 (0 is \"Default\")", number));
                // Two names for one number would make the second replace the first in the layer
                // table, so the file is refused and both names appear in the message.
                for (const auto& [taken, takenName] : list.layers)
                    if (taken == *n)
                        fail(top, "layers." + name,
                             "layer " + std::to_string(*n) + " is already " + inQuotes(takenName));
                list.layers.emplace_back(static_cast<int>(*n), name);
            }
        } else if (key == "scenes") {
            if (!value.is_array()) fail(top, key, expected("a list of scene names", value));
            for (const Json& name : value) {
                // Scene names, unlike template names, may not contain a slash, so scenes listed
                // here lie directly in the scenes folder.
                if (!name.is_string() || !isContentName(name.get_ref<const std::string&>()) ||
                    name.get_ref<const std::string&>().find('/') != std::string::npos)
                    fail(top, key, expected("a scene name", name));
                if (std::find(list.scenes.begin(), list.scenes.end(), name.get<std::string>()) !=
                    list.scenes.end())
                    fail(top, key, "scene " + shown(name) + " is listed twice");
                list.scenes.push_back(name.get<std::string>());
            }
        } else {
            fail(top, "unknown key " + inQuotes(key));
        }
    }
    // The game finds a level's scene by its number: level N stands at build index N + 1.
    for (std::size_t i = 0; i < list.scenes.size(); ++i) {
        const std::string& name = list.scenes[i];
        // Needs at least one character after "Level"; other names may stand at any index.
        if (name.size() <= 5 || name.compare(0, 5, "Level") != 0) continue;
        // At most nine digits follow the five letters, which keeps the conversion below within
        // range. Names such as "LevelSelect" are not numbered levels and are passed over.
        if (name.size() > 14 ||
            !std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const long long level = std::stoll(name.substr(5));
        // "Level3" has to be the fifth entry, index 4. A scene inserted or removed ahead of the
        // levels shifts them all and is caught here, before the game would open the wrong level.
        if (static_cast<long long>(i) != level + 1)
            fail(top, "scenes",
                 inQuotes(name) + " stands at build index " + std::to_string(i) + "; level " +
                     std::to_string(level) + " must stand at " + std::to_string(level + 1));
    }
    return list;
}

// The file is read and checked in full before the first name is set or scene added.
void loadSceneList(const ContentFolder& folder, SceneList& list) {
    SceneListFile file = readSceneListFile(folder);
    // Layer names come before the scenes, because preparing a scene looks them up in the global
    // table.
    for (const auto& [layer, name] : file.layers) Layers::setName(layer, name);
    // Adds the scenes in file order, the order the level check above has verified.
    for (const std::string& scene : file.scenes)
        list.add(scene, std::make_shared<FileSceneSource>(folder, scene));
}

}  // namespace platform
