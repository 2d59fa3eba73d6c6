/*
 * Parses JSON objects into trees of ObjectDef, for scene files and template files alike, and
 * copies placed templates into those trees with their overrides. A placement gets its template's
 * definition through PlacedTemplates; TemplateDefs::read() parses a template file with a parser of
 * its own and keeps the result for later requests. Each parser carries one file's object count,
 * nesting depth and next free scope number. Scopes record which file or placement a value belongs
 * to, so every copy of a template gets fresh numbers. Component fields are stored as JSON here and
 * not checked against their types.
 */
#include "platform/content/SceneReader.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ContentError.h"

namespace platform::content {

namespace {

// Parses one file and holds the counters its recursion shares. Values written in the file,
// overrides included, get `fileScope`; each placement takes a block of numbers starting at
// `nextScope`. A template file uses 0 for itself and 1 upwards for placements, while a scene file
// uses kSceneScope for itself and 0 upwards.
class FileParser {
  public:
    /// `objectBudget` is the most objects the file may hold, its templates expanded.
    FileParser(PlacedTemplates& templates, std::string shownName, int fileScope, int nextScope,
               long long objectBudget)
        : templates_(templates),
          file_(std::make_shared<const std::string>(std::move(shownName))),
          fileScope_(fileScope),
          nextScope_(nextScope),
          objectBudget_(objectBudget) {}

    const std::shared_ptr<const std::string>& file() const { return file_; }
    // One past the highest scope number handed out, so for a template file it is the size of the
    // block that a placement of it must reserve.
    int scopeCount() const { return nextScope_; }
    long long objectCount() const { return objects_; }

    /// Parses an object or a template placement under `parentPath`. `defaultName` stands in for a
    /// missing name (the root of a template file); empty means the name is required.
    void parseObject(const Json& j, const std::string& parentPath, ObjectDef& out,
                     const std::string& defaultName = {}) {
        Origin at{file_, parentPath};
        if (!j.is_object()) fail(at, expected("an object", j));
        // Returns before countObjects() because parsePlacement() counts the whole template, root
        // included. `defaultName` is not passed on: a placement without a name keeps the name of
        // the template's root.
        if (j.contains("template")) return parsePlacement(j, parentPath, out);
        countObjects(1, at);
        // The name is read ahead of the other keys so that `path`, and with it the place shown in
        // their errors, already includes it.
        if (auto name = j.find("name"); name != j.end()) {
            applyProperty("name", *name, parentPath, out);
        } else if (!defaultName.empty()) {
            out.name = defaultName;
        } else {
            fail(at, "an object needs a \"name\"");
        }
        const std::string path = joinPath(parentPath, out.name);
        for (const auto& [key, value] : j.items()) {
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
    bool applyProperty(const std::string& key, const Json& value, const std::string& path, ObjectDef& out) {
        Origin at{file_, path};
        if (key == "name") {
            // Paths join names with '/', so a name cannot hold one.
            if (!value.is_string() || value.get_ref<const std::string&>().empty() ||
                value.get_ref<const std::string&>().find('/') != std::string::npos)
                fail(at, key, expected("a non-empty name without '/'", value));
            if (const std::string problem = textTooLong(value.get_ref<const std::string&>());
                !problem.empty())
                fail(at, key, problem);
            out.name = value.get<std::string>();
        } else if (key == "tag") {
            if (!value.is_string()) fail(at, key, expected("a string", value));
            const std::string& tag = value.get_ref<const std::string&>();
            if (const std::string problem = textTooLong(tag); !problem.empty()) fail(at, key, problem);
            // The tags the game's code looks for, when it has said which.
            if (const auto* tags = templates_.folder().types->names("tag");
                tags && !tag.empty() && !tags->contains(tag))
                fail(at, key, inQuotes(tag) + " is not a tag name (tags: " + tags->joined() + ")");
            out.tag = tag;
        } else if (key == "layer") {
            std::string problem;
            auto layer = readLayer(value, problem);
            if (!layer) fail(at, key, problem);
            out.layer = *layer;
        } else if (key == "active") {
            if (!value.is_boolean()) fail(at, key, expected("true or false", value));
            out.active = value.get<bool>();
        } else if (key == "position" || key == "scale") {
            // Only two numbers are required, and z keeps its starting value when it is left out: a
            // scale of [2, 3] becomes (2, 3, 1), a position of [2, 3] becomes (2, 3, 0).
            float v[3] = {0, 0, key == "scale" ? 1.0f : 0.0f};
            if (!readVector(value, 2, 3, v)) fail(at, key, expected("[x, y] or [x, y, z]", value));
            const double most = key == "scale" ? kMaxScale : kMaxPosition;
            for (float part : v)
                if (std::abs(part) > most)
                    fail(at, key, shown(value) + " is out of range " + rangeText(-most, most));
            (key == "position" ? out.position : out.scale) = Vec3(v[0], v[1], v[2]);
        } else if (key == "rotation") {
            float v[3] = {0, 0, 0};
            const auto degrees = number(value);
            if (!degrees && !readVector(value, 3, 3, v))
                fail(at, key, expected("degrees about z or [x, y, z] Euler degrees", value));
            // Only one of the two forms was read and the other is still zero, which is in range,
            // so one loop checks both.
            for (float part : {degrees.value_or(0.0f), v[0], v[1], v[2]})
                if (std::abs(part) > kMaxRotation)
                    fail(at, key,
                         shown(value) + " is out of range " + rangeText(-kMaxRotation, kMaxRotation));
            out.rotation =
                degrees ? angleAxis(*degrees, Vec3(0, 0, 1)) : fromEulerDegrees(Vec3(v[0], v[1], v[2]));
        } else {
            // Not an error yet: the caller goes on to try the key as "components", "children" or,
            // in an override, a component type.
            return false;
        }
        return true;
    }

    void appendComponents(const Json& list, const std::string& path, ObjectDef& out) {
        if (!list.is_array()) fail(Origin{file_, path}, "components", expected("a list", list));
        // Appends without looking for the same type, so a placement's "components" add to those
        // copied from the template; changing an existing one is the work of overrideComponent().
        for (const Json& c : list) out.components.push_back(parseComponent(c, path));
    }

    /// Appends children to the object at `path`, `belowPlacement` levels below the object being parsed.
    void appendChildren(const Json& list, const std::string& path, ObjectDef& out, int belowPlacement = 0) {
        if (!list.is_array()) fail(Origin{file_, path}, "children", expected("a list", list));
        const int parentDepth = depth_;
        // For an override, depth_ is still the level of the placement's root. With the root at
        // level 2 and target "A/B", `belowPlacement` is 2, B is at level 4 and its new children
        // are at 2 + 2 + 1 = 5.
        depth_ += belowPlacement + 1;
        if (depth_ > kMaxObjectDepth)
            fail(Origin{file_, path},
                 "children nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        // The reference from emplace_back() stays valid during the recursive call, which grows the
        // new child's own lists and not this one.
        for (const Json& c : list) parseObject(c, path, out.children.emplace_back());
        depth_ = parentDepth;
    }

    // A total equal to the budget is still allowed. One parser serves the whole file, so all its
    // top-level objects draw on the same budget.
    void countObjects(long long count, const Origin& at) {
        objects_ += count;
        if (objects_ > objectBudget_)
            fail(at, "more than " + std::to_string(objectBudget_) +
                         " objects once templates are placed (a scene may raise its \"objectBudget\" up to " +
                         std::to_string(kMaxObjectBudget) + ")");
    }

    const ComponentTypes::Entry& componentType(const std::string& name, const Origin& at) const {
        const ComponentTypes::Entry* entry = templates_.folder().types->find(name);
        if (!entry) fail(at, "unknown component type " + inQuotes(name));
        return *entry;
    }

    ComponentDef parseComponent(const Json& j, const std::string& path) {
        Origin at{file_, path};
        if (!j.is_object()) fail(at, "components", expected("an object with a \"type\"", j));
        auto type = j.find("type");
        if (type == j.end() || !type->is_string()) fail(at, "a component needs a \"type\"");
        ComponentDef def;
        // Must be set before setComponentValues(), which uses the type's name in its error
        // message.
        def.type = &componentType(type->get<std::string>(), at);
        setComponentValues(j, path, def, {"type"});
        return def;
    }

    /// Records a component's field values (replacing earlier ones of the same name) and its
    /// "enabled" flag; keys in `skip` are not fields.
    void setComponentValues(const Json& j, const std::string& path, ComponentDef& def,
                            std::initializer_list<std::string_view> skip) {
        Origin at{file_, path};
        for (const auto& [key, value] : j.items()) {
            if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
            if (key == "enabled") {
                if (!value.is_boolean())
                    fail(at, std::string(def.type->name) + ".enabled", expected("true or false", value));
                def.enabled = value.get<bool>();
                continue;
            }
            // The value is stored unread, with the scope and origin of the file that wrote it. An
            // override's paths therefore belong to the placing file and not to the template, and
            // faults found later are reported there.
            FieldValue field{key, value, fileScope_, at};
            auto same = std::find_if(def.fields.begin(), def.fields.end(),
                                     [&field](const FieldValue& f) { return f.name == field.name; });
            // The whole entry is replaced, so the template's scope and origin go together with its
            // value, and the field keeps its position in the list.
            if (same != def.fields.end())
                *same = std::move(field);
            else
                def.fields.push_back(std::move(field));
        }
    }

    void parsePlacement(const Json& j, const std::string& parentPath, ObjectDef& out) {
        Origin at{file_, parentPath};
        // parseObject() has already found this key. Reading a missing key with operator[] on a
        // const Json is undefined, so any new caller must check for it too.
        const Json& name = j["template"];
        if (!name.is_string() || !isContentName(name.get_ref<const std::string&>()))
            fail(at, "template", expected("a template name such as \"ships/Falcon\"", name));
        const TemplateDef& source = templates_.forPlacement(name.get<std::string>(), at);
        // The template's root takes the current level, so its deepest object is at depth_ - 1 +
        // height. At level 3, a template of height 2 fills levels 3 and 4.
        if (depth_ - 1 + source.height > kMaxObjectDepth)
            fail(at, "template " + shown(name) + " placed here nests objects deeper than " +
                         std::to_string(kMaxObjectDepth) + " levels");
        // Counted before the copy is made, so templates that multiply through nesting stop at the
        // budget instead of filling memory first. A root with ten placements of a 100-object
        // template counts as 1001.
        countObjects(source.objects, at);
        // Works on a copy, since the same definition serves other placements and must not pick up
        // this one's changes.
        out = source.root;
        // Moves the template's scopes, numbered from 0, into this file's next free block. If
        // nextScope_ is 1 and the template has two scopes, its 0 and 1 become 1 and 2 and the next
        // placement starts at 3. Without this, two copies of a template would share scope numbers
        // and their references could not be told apart.
        shiftScopes(out, nextScope_);
        nextScope_ += source.scopeCount;

        // Applied after the copy, which would otherwise overwrite it, and before `path` is built
        // from the final name.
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
        // Runs after the loop, so the outcome does not depend on key order. Overrides can reach
        // children that the placement itself added, and an override of "." wins over the same
        // property given on the placement.
        if (auto overrides = j.find("overrides"); overrides != j.end()) applyOverrides(*overrides, path, out);
    }

    void applyOverrides(const Json& overrides, const std::string& path, ObjectDef& placed) {
        Origin at{file_, path};
        if (!overrides.is_object())
            fail(at, "overrides", expected("an object of \"Child/Path\": {...} entries", overrides));
        for (const auto& [targetPath, body] : overrides.items()) {
            std::string twice;
            // Searched again for each entry: children appended by an earlier entry can reallocate
            // a list and move the objects in it, which would leave a kept pointer dangling.
            ObjectDef* target = findInside(placed, targetPath, twice);
            if (!target) fail(at, "overrides", missingObject(targetPath, twice) + " in the template");
            const std::string objectPath =
                targetPath.empty() || targetPath == "." ? path : path + "/" + targetPath;
            Origin there{file_, objectPath};
            if (!body.is_object()) fail(there, "overrides", expected("an object", body));
            for (const auto& [key, value] : body.items()) {
                if (applyProperty(key, value, objectPath, *target)) {
                    continue;
                } else if (key == "components") {
                    appendComponents(value, objectPath, *target);
                } else if (key == "children") {
                    appendChildren(value, objectPath, *target, pathDepth(targetPath));
                } else {
                    // Any other key is taken as a component type name, so a misspelt property is
                    // reported as an unknown component type.
                    overrideComponent(key, value, objectPath, *target);
                }
            }
        }
    }

    void overrideComponent(const std::string& typeName, const Json& values, const std::string& objectPath,
                           ObjectDef& target) {
        Origin at{file_, objectPath};
        const ComponentTypes::Entry& type = componentType(typeName, at);
        // Types are compared by address, which relies on the type table giving the same entry for
        // the same name. If the object has several components of the type, the first one gets the
        // values.
        auto it = std::find_if(target.components.begin(), target.components.end(),
                               [&](const ComponentDef& c) { return c.type == &type; });
        if (it == target.components.end()) fail(at, "overrides", "no " + typeName + " component to override");
        if (!values.is_object()) fail(at, typeName, expected("an object of field values", values));
        // Nothing is skipped here, because the type is the key outside these values; a "type"
        // inside them would be stored as a field.
        setComponentValues(values, objectPath, *it, {});
    }

    /// The object at `path` inside a placed template ("" or "." is its root).
    static ObjectDef* findInside(ObjectDef& root, std::string_view path, std::string& twice) {
        // The cast only gives back the write access that the caller already has through the
        // non-const `root`.
        return const_cast<ObjectDef*>(findObjectDef(root, path, &twice));
    }

    // Levels below the placement's root: "." gives 0, "A" gives 1 and "A/B" gives 2.
    static int pathDepth(std::string_view path) {
        if (path.empty() || path == ".") return 0;
        return 1 + static_cast<int>(std::count(path.begin(), path.end(), '/'));
    }

    // Moves every scope in the subtree by the same offset, which keeps the template's scopes
    // distinct from each other. kSceneScope is left as it is, since it is not one of the numbers
    // handed out to templates.
    static void shiftScopes(ObjectDef& def, int offset) {
        if (def.scopeId != kSceneScope) def.scopeId += offset;
        for (ComponentDef& c : def.components)
            for (FieldValue& f : c.fields)
                if (f.scope != kSceneScope) f.scope += offset;
        for (ObjectDef& child : def.children) shiftScopes(child, offset);
    }

    PlacedTemplates& templates_;
    std::shared_ptr<const std::string> file_;
    int fileScope_;
    int nextScope_;
    long long objectBudget_;
    long long objects_ = 0;
    int depth_ = 1;  ///< of the object being parsed; a file's top level is 1
};

long long componentsIn(const ObjectDef& def) {
    long long count = static_cast<long long>(def.components.size());
    for (const ObjectDef& child : def.children) count += componentsIn(child);
    return count;
}

// Counts levels, with an object without children as 1. This matches depth_, which also starts at
// 1, and the limit check in parsePlacement() depends on that.
int heightOf(const ObjectDef& def) {
    int below = 0;
    for (const ObjectDef& child : def.children) below = std::max(below, heightOf(child));
    return below + 1;
}

// Changes one scope number into another throughout the subtree and leaves the rest alone, unlike
// shiftScopes(), which moves them all.
void renumberScope(ObjectDef& def, int from, int to) {
    if (def.scopeId == from) def.scopeId = to;
    for (ComponentDef& c : def.components)
        for (FieldValue& f : c.fields)
            if (f.scope == from) f.scope = to;
    for (ObjectDef& child : def.children) renumberScope(child, from, to);
}

}  // namespace

const TemplateDef& TemplateDefs::read(const std::string& name, const Origin& at, PlacedTemplates& placed) {
    // Each template is parsed once; later requests get the stored definition, whatever `at` they
    // come from.
    if (auto it = templates_.find(name); it != templates_.end()) return *it->second;
    // If A places B and B places A, the second request for A finds it still in parsing_ and fails
    // here instead of recursing without end.
    if (parsing_.contains(name))
        fail(at, "template " + inQuotes(name) + " places itself, directly or through others");
    const std::filesystem::path path = folder_.templateFile(name);
    // Reported at the place that asked for the template, so the message leads to the reference
    // that has to change.
    if (!contentFileExists(path))
        fail(at, "template " + inQuotes(name) + " not found (no file " + path.string() + ")");

    parsing_.insert(name);
    // Scope 0 is the template itself, and its own placements start at 1. The largest budget
    // applies here because a scene's smaller one is enforced when the template is placed in it.
    FileParser parser(placed, path.string(), 0, 1, kMaxObjectBudget);
    auto def = std::make_unique<TemplateDef>();
    ObjectDef& root = def->root;
    parser.parseObject(readJsonFile(path, path.string()), "", root, path.stem().string());
    // The root of a template file is the start of its own paths, also when the file itself
    // places another template (a variant).
    if (root.scopeId != kSceneScope) renumberScope(root, root.scopeId, 0);
    // The root of a variant arrives with scope 1, from the template it places, while the variant's
    // own values have scope 0. Both start at this object, which can hold only one number, so they
    // are merged into 0. The freed number is not reused and scopeCount still includes it.
    root.scopeId = 0;
    parsing_.erase(name);

    def->fileName = name;
    def->scopeCount = parser.scopeCount();
    def->height = heightOf(root);
    // The parser's total already includes the objects of nested placements, so a file that places
    // this template adds one number and need not walk the tree.
    def->objects = parser.objectCount();
    def->components = componentsIn(root);
    // The map holds pointers, so a returned definition stays where it is when later reads add more
    // templates, and parsePlacement() can keep using its reference.
    return *templates_.emplace(name, std::move(def)).first->second;
}

std::vector<ObjectDef> readSceneObjects(PlacedTemplates& placed, const Json& objects,
                                        const std::string& shownName, long long objectBudget) {
    // Scene values get kSceneScope, which shiftScopes() does not move, and placements are numbered
    // from 0. Using one parser for the whole list keeps those numbers unique across all the
    // scene's top-level objects.
    FileParser parser(placed, shownName, kSceneScope, 0, objectBudget);
    std::vector<ObjectDef> roots;
    if (!objects.is_array()) fail(Origin{parser.file(), ""}, "objects", expected("a list", objects));
    for (const Json& object : objects) parser.parseObject(object, "", roots.emplace_back());
    return roots;
}

}  // namespace platform::content
