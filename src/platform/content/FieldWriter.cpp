/*
 * Reads the JSON values written for components into their fields, with one set of visitors that
 * runs in three modes. The check reads definitions into detached components, fails on unknown
 * fields, bad values and references that lead nowhere, and keeps good values in the definitions. A
 * build then writes the plain values into the real components and, if references were met, walks
 * the same objects again to write those. Components list their fields to a reader, which finds the
 * written value for each; lists and records pass their contents to readers of their own. The Walk
 * carries the mode and the shared lookups through all of it.
 */
#include "platform/content/FieldWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "platform/core/ContentError.h"
#include "platform/core/Fields.h"
#include "platform/core/Operations.h"

namespace platform::content {

// In the scene scope the first part of the path names a root: "Ship/Gun" finds the root "Ship" and
// then looks for "Gun" below it. In any other scope the path starts at the object that opened the
// scope, and "." is that object itself. The result is nullptr when nothing is found, and also for
// a scene path in a walk without scene roots, such as the check of a template alone.
const ObjectDef* Walk::resolve(int scope, std::string_view path, std::string* twice) const {
    const ObjectDef* at = nullptr;
    if (scope == kSceneScope) {
        if (!sceneRoots) return nullptr;
        auto slash = path.find('/');
        at = findNamed(*sceneRoots, path.substr(0, slash), twice);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    } else {
        // The chain runs from the root to the object being visited, so going backwards picks the
        // nearest object when several carry the same scope.
        for (auto it = chain.rbegin(); it != chain.rend() && !at; ++it)
            if ((*it)->scopeId == scope) at = *it;
        if (path == ".") path = {};
    }
    return at ? findObjectDef(*at, path, twice) : nullptr;
}

// Finds the entry by binary search, so `built` must be sorted by definition address; writeFields
// sorts it just before the pass that calls this. std::less is used in both places because it gives
// a total order even for pointers into different arrays, which a plain < does not promise. A
// definition that is not in the list means the reference leads out of the objects being built, and
// that throws.
SceneObject& Walk::objectBuiltFor(const ObjectDef* def) const {
    auto it = std::lower_bound(built.begin(), built.end(), def, [](const auto& entry, const ObjectDef* d) {
        return std::less<>()(entry.first, d);
    });
    if (it == built.end() || it->first != def)
        throw ContentError("a reference to an object outside the build");
    return *it->second;
}

namespace {

/// How a value is named in messages ("Bullet.layerMask", "Trail.colorGradient.colorKeys[1]"). The
/// parts are joined only when a message is made: a build writes thousands of values that are fine.
/// A label refers to its parent's, which must outlive it (they live on the stack of the walk).
class Label {
  public:
    explicit Label(std::string_view root) : part_(root) {}
    Label(const Label& parent, std::string_view field) : parent_(&parent), part_(field) {}
    Label(const Label& parent, std::size_t index) : parent_(&parent), index_(index) {}

    std::string text() const {
        if (!parent_) return std::string(part_);
        if (index_ != kNoIndex) return parent_->text() + "[" + std::to_string(index_) + "]";
        return parent_->text() + "." + std::string(part_);
    }

  private:
    // The largest std::size_t marks a label without an index; 0 could not, since it is the first
    // element of a list.
    static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
    const Label* parent_ = nullptr;
    std::string_view part_;
    std::size_t index_ = kNoIndex;
};

[[noreturn]] void fail(const Origin& at, const Label& label, std::string_view problem) {
    content::fail(at, label.text(), problem);
}

// Reads the fields it is visited with, while the derived readers decide where a value is found and
// how messages name it. Plain kinds are read in the Check and Values modes and skipped in Refs.
// References are resolved in Check, only noted in Values and written in Refs. Lists and records
// are entered in every mode, because a reference may lie anywhere inside them.
class FieldReader : public FieldVisitor {
  public:
    /// `owner` is the component or record type whose fields are read (for the lists of names).
    FieldReader(Walk& walk, std::type_index owner) : walk_(walk), owner_(owner) {}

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
    void visit(std::string_view name, int& v, FieldRange range) override { readWithin(name, v, range); }
    void visit(std::string_view name, std::uint8_t& v, FieldRange range) override {
        readWithin(name, v, range);
    }
    void visit(std::string_view name, float& v, FieldRange range) override { readWithin(name, v, range); }
    void visit(std::string_view name, Vec2& v, FieldRange range) override { readWithin(name, v, range); }

  protected:
    /// The value written for field `name`, with where it was written; nullptr when none is.
    virtual const Json* find(std::string_view name, const FieldValue*& source) = 0;
    /// Whether `source` of find() is the field's own value, whose read form it may keep (not the
    /// list or record a value stands in).
    virtual bool ownsValues() const { return false; }
    /// How field `name` is named in messages; it refers to `name`, which must outlive it.
    virtual Label labelOf(std::string_view name) const = 0;

    /// The field of the owner type that value `name` belongs to (a list's element: the list).
    virtual std::string_view fieldOf(std::string_view name) const { return name; }

    /// In check mode, every field `fields()` listed; for "unknown field" messages.
    std::vector<std::string> known_;
    Walk& walk_;
    // Together with field_ this is the key to the lists of allowed names. List elements keep the
    // owner of their list, while a record brings its own type.
    std::type_index owner_;
    /// The field being read, while it is read (a list passes it on to its elements).
    std::string_view field_;

  private:
    template <class T>
    void read(std::string_view name, T& value) {
        // Noted before the lookup, so that a field the file leaves out still counts as known. Such
        // a field keeps the value it already has, which is how defaults survive.
        if (walk_.mode == Mode::Check) known_.emplace_back(name);
        const FieldValue* source = nullptr;
        const Json* j = find(name, source);
        if (!j || readKept(*source, value)) return;
        // Set before readValue, because a list hands field_ on to its elements and checkName looks
        // names up by it.
        field_ = fieldOf(name);
        const Label label = labelOf(name);
        readValue(*j, *source, label, value);
        // Comes before keep(), so a text kept for the builds has already been found in its list of
        // names. The builds do not compare it again.
        if constexpr (std::is_same_v<T, std::string>)
            if (walk_.mode == Mode::Check) checkName(value, *source, label);
        keep(*source, value);
    }

    /// Fails on a text that should be one of a list of names (a shape, a sound) and is not.
    void checkName(const std::string& value, const FieldValue& src, const Label& label) const {
        // A field without a list of names takes any text, and an empty text passes even where
        // there is a list.
        const ComponentTypes::NameList* list = walk_.templates.folder().types->namesOfField(owner_, field_);
        if (!list || value.empty() || list->contains(value)) return;
        fail(src.origin, label,
             inQuotes(value) + " is not a " + list->what + " name (" + list->what + "s: " + list->joined() +
                 ")");
    }

    /// A binding of a control (ControlAction) names an object, and an operation that a component on
    /// it lists: checked against the detached components of that object, so that a misspelt
    /// operation is found when the scene is read rather than when the control is pressed.
    void checkBinding(const Json& j, const FieldValue& src, const Label& label) const;

    template <class T>
    void readWithin(std::string_view name, T& value, FieldRange range) {
        if (walk_.mode == Mode::Check) known_.emplace_back(name);
        const FieldValue* source = nullptr;
        const Json* j = find(name, source);
        // The Refs pass has to stop here: readValue would leave `value` untouched in that mode,
        // and the range test below would then judge whatever the field holds by now.
        if (!j || !plainPass() || readKept(*source, value)) return;  // a kept value is within range
        const Label label = labelOf(name);
        readValue(*j, *source, label, value);
        bool inside;
        // A vector is inside only when both coordinates are: with a range of 0 to 1, [0.5, 2]
        // fails.
        if constexpr (std::is_same_v<T, Vec2>)
            inside = range.contains(value.x) && range.contains(value.y);
        else
            inside = range.contains(static_cast<double>(value));
        if (!inside)
            fail(source->origin, label, shown(*j) + " is out of range " + rangeText(range.min, range.max));
        keep(*source, value);
    }

    // True for the types that ReadValue has a place for. Values of other types are read from the
    // JSON again in each build.
    template <class T>
    static constexpr bool kKeepable = std::is_constructible_v<ReadValue, std::in_place_type_t<T>, const T&>;

    /// Writes the value the check kept for `source`, if it kept one of this type.
    template <class T>
    bool readKept(const FieldValue& source, T& value) const {
        if constexpr (kKeepable<T>) {
            // Only a value that belongs to one field may be kept. The elements of a list share one
            // FieldValue: were both entries of [3, 5] kept there, each would read back as 5.
            if (walk_.mode != Mode::Values || !ownsValues()) return false;
            if (const T* kept = std::get_if<T>(&source.read)) {
                value = *kept;
                return true;
            }
        }
        return false;
    }
    /// The check keeps the value it read (and found good) for the builds.
    template <class T>
    void keep(const FieldValue& source, const T& value) const {
        // The value is stored in the definition itself, through a const reference, so it outlasts
        // the check and its detached components and is there for every later build.
        if constexpr (kKeepable<T>)
            if (walk_.mode == Mode::Check && ownsValues()) source.read.template emplace<T>(value);
    }

    // True in the passes that handle everything but references. The Refs pass must leave those
    // fields alone, since the Values pass has already written them.
    bool plainPass() const { return walk_.mode != Mode::Refs; }

    void readValue(const Json& j, const FieldValue& src, const Label& label, bool& v) {
        if (!plainPass()) return;
        if (!j.is_boolean()) fail(src.origin, label, expected("true or false", j));
        v = j.get<bool>();
    }
    void readValue(const Json& j, const FieldValue& src, const Label& label, int& v) {
        if (!plainPass()) return;
        auto n = wholeNumber(j);
        if (!n) fail(src.origin, label, expected("a whole number", j));
        // Tested before the cast, so that 2147483648, one more than a 32-bit int can hold, gives a
        // message and not a wrapped number.
        if (*n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
            fail(src.origin, label, shown(j) + " is out of range");
        v = static_cast<int>(*n);
    }
    void readValue(const Json& j, const FieldValue& src, const Label& label, std::uint8_t& v) {
        if (!plainPass()) return;
        auto n = wholeNumber(j);
        if (!n || *n < 0 || *n > 255) fail(src.origin, label, expected("a whole number 0..255", j));
        v = static_cast<std::uint8_t>(*n);
    }
    void readValue(const Json& j, const FieldValue& src, const Label& label, float& v) {
        if (!plainPass()) return;
        auto n = number(j);
        if (!n || !std::isfinite(*n)) fail(src.origin, label, expected("a number", j));
        v = *n;
    }
    void readValue(const Json& j, const FieldValue& src, const Label& label, std::string& v) {
        if (!plainPass()) return;
        if (!j.is_string()) fail(src.origin, label, expected("a string", j));
        // The length is tested on the text inside the JSON, so an overlong one fails before it is
        // copied.
        if (const std::string problem = textTooLong(j.get_ref<const std::string&>()); !problem.empty())
            fail(src.origin, label, problem);
        v = j.get<std::string>();
    }
    void readValue(const Json& j, const FieldValue& src, const Label& label, Vec2& v) {
        if (!plainPass()) return;
        float parts[2];
        if (!readVector(j, 2, 2, parts)) fail(src.origin, label, expected("[x, y]", j));
        v = Vec2(parts[0], parts[1]);
    }
    void readValue(const Json& j, const FieldValue& src, const Label& label, Vec3& v) {
        if (!plainPass()) return;
        // The third part is preset for the short form: [3, 4] gives (3, 4, 0).
        float parts[3] = {0, 0, 0};
        if (!readVector(j, 2, 3, parts)) fail(src.origin, label, expected("[x, y] or [x, y, z]", j));
        v = Vec3(parts[0], parts[1], parts[2]);
    }
    void readValue(const Json& j, const FieldValue& src, const Label& label, Color& v) {
        if (!plainPass()) return;
        auto c = readColor(j);
        if (!c) fail(src.origin, label, expected(kColorForm, j));
        v = *c;
    }
    void readValue(const Json& j, const FieldValue& src, const Label& label, LayerMask& v) {
        if (!plainPass()) return;
        // A bare number is the mask itself, so 5 sets bits 0 and 2. Inside a list a number stands
        // for a layer, so [5] means layer 5 alone.
        if (j.is_number()) {
            auto n = wholeNumber(j);
            if (!n || *n < 0 || *n > 0xFFFFFFFFll) fail(src.origin, label, expected("a 32-bit mask", j));
            v.bits = static_cast<std::uint32_t>(*n);
            return;
        }
        if (!j.is_string() && !j.is_array())
            fail(src.origin, label, expected("a list of layer names or numbers, or a mask", j));
        // Filled aside and assigned at the end, so a bad entry leaves the field as it was. Entries
        // are joined with OR, and naming a layer twice changes nothing.
        LayerMask mask;
        auto add = [&](const Json& layer) {
            std::string problem;
            auto index = readLayer(layer, problem);
            if (!index) fail(src.origin, label, problem);
            mask.bits |= LayerMask::of(*index).bits;
        };
        if (j.is_string()) {
            add(j);  // one name stands for a list of one
        } else {
            for (const Json& layer : j) add(layer);
        }
        v = mask;
    }
    void readValue(const Json& j, const FieldValue& src, const Label& label, Gradient& v) {
        if (!plainPass()) return;
        if (!j.is_object())
            fail(src.origin, label, expected("{\"colorKeys\": [...], \"alphaKeys\": [...]}", j));
        // Starts from a fresh Gradient, not from the field's present keys: when only "colorKeys"
        // is written, the alpha keys are those of a default Gradient and not the ones the field
        // held before.
        Gradient g;
        for (const auto& [key, keys] : j.items()) {
            const Label keyLabel(label, key);
            if (key != "colorKeys" && key != "alphaKeys")
                fail(src.origin, label, "unknown key " + inQuotes(key));
            if (!keys.is_array()) fail(src.origin, keyLabel, expected("a list", keys));
            if (key == "colorKeys")
                g.colorKeys.reserve(keys.size());
            else
                g.alphaKeys.reserve(keys.size());
            for (std::size_t i = 0; i < keys.size(); ++i)
                readGradientKey(keys[i], src, Label(keyLabel, i), key == "colorKeys", g);
        }
        v = std::move(g);
    }
    void readGradientKey(const Json& key, const FieldValue& src, const Label& label, bool isColor,
                         Gradient& g) {
        const char* valueName = isColor ? "color" : "alpha";
        // With both keys present, a size of 2 leaves no room for a third, so a misspelt extra key
        // is refused here.
        if (!key.is_object() || !key.contains("time") || !key.contains(valueName) || key.size() != 2)
            fail(src.origin, label,
                 expected(isColor ? "{\"color\": ..., \"time\": t}" : "{\"alpha\": a, \"time\": t}", key));
        auto time = number(key["time"]);
        if (!time) fail(src.origin, Label(label, "time"), expected("a number", key["time"]));
        if (isColor) {
            auto c = readColor(key["color"]);
            if (!c) fail(src.origin, Label(label, "color"), expected(kColorForm, key["color"]));
            g.colorKeys.push_back({*c, *time});
        } else {
            auto a = number(key["alpha"]);
            if (!a) fail(src.origin, Label(label, "alpha"), expected("a number", key["alpha"]));
            g.alphaKeys.push_back({*a, *time});
        }
    }
    void readValue(const Json& j, const FieldValue& src, const Label& label, EaseCurve& v) {
        if (!plainPass()) return;
        if (!j.is_array()) fail(src.origin, label, expected("a list of [t, value] keys", j));
        // The keys replace the field's curve as a whole and only after the last one has been read;
        // an empty list therefore gives a curve without keys.
        EaseCurve curve;
        curve.keys.reserve(j.size());
        for (const Json& key : j) {
            float parts[2];
            if (!readVector(key, 2, 2, parts)) fail(src.origin, label, expected("a [t, value] key", key));
            curve.keys.emplace_back(parts[0], parts[1]);
        }
        v = std::move(curve);
    }
    void readValue(const Json& j, const FieldValue& src, const Label& label, TemplateRef& v) {
        if (!plainPass()) return;
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string() || !isContentName(j.get_ref<const std::string&>()))
            fail(src.origin, label, expected("a template name such as \"ships/Falcon\", or null", j));
        const std::string& name = j.get_ref<const std::string&>();
        // Files matter only in the check. A missing one is reported against this field, with the
        // path that was tried, before the template itself is asked for. The builds go straight
        // from the name to the reference.
        if (walk_.mode == Mode::Check) {
            if (!contentFileExists(walk_.templates.folder().templateFile(name)))
                fail(src.origin, label,
                     "template " + inQuotes(name) + " not found (no file " +
                         walk_.templates.folder().templateFile(name).string() + ")");
            walk_.templates.require(name, src.origin);
        }
        v = walk_.templates.refTo(name);
    }
    /// The object a reference names ({"object": "Path"}), or nullptr for null.
    const ObjectDef* referenced(const Json& j, const FieldValue& src, const Label& label) {
        if (j.is_null()) return nullptr;
        // Only an object whose single key is "object" is accepted. Every other shape becomes
        // j.end(), so the one test below covers them all, and the key's value must still be a
        // string.
        auto path = j.is_object() && j.size() == 1 ? j.find("object") : j.end();
        if (path == j.end() || !path->is_string())
            fail(src.origin, label, expected("{\"object\": \"Path/To/Object\"} or null", j));
        std::string twice;
        // The path is looked up in the scope stored with the value, not in one taken from the
        // component. Values on the same component may therefore start their paths from different
        // objects.
        const ObjectDef* target = walk_.resolve(src.scope, path->get_ref<const std::string&>(), &twice);
        if (!target) fail(src.origin, label, missingObject(path->get_ref<const std::string&>(), twice));
        return target;
    }
    void readValue(const Json& j, const FieldValue& src, const Label& label, ObjectRef& v) {
        // The value is not even looked at in this pass, so a null reference also sets refsMet and
        // brings on the Refs pass.
        if (walk_.mode == Mode::Values) {
            walk_.refsMet = true;
            return;
        }
        const ObjectDef* target = referenced(j, src, label);
        // The check stops at finding the target. In the Refs pass null clears the field, and
        // otherwise the definition is exchanged for the object built from it.
        if (walk_.mode == Mode::Refs) v = target ? ObjectRef(&walk_.objectBuiltFor(target)) : ObjectRef();
    }
    void readValue(const Json& j, const FieldValue& src, const Label& label, ComponentRef& v) {
        if (walk_.mode == Mode::Values) {
            walk_.refsMet = true;
            return;
        }
        const ObjectDef* target = referenced(j, src, label);
        if (!target) return;
        if (walk_.mode == Mode::Check) {
            // No real object exists during the check, so the target's detached components stand in
            // for the ones a build will make. They were created for the whole tree beforehand,
            // which lets a reference point at an object that comes later.
            const auto& candidates = walk_.detached[target];
            bool found = std::any_of(candidates.begin(), candidates.end(),
                                     [&](const std::unique_ptr<Component>& c) { return v.accepts(*c); });
            if (!found)
                fail(src.origin, label,
                     inQuotes(j["object"].get<std::string>()) + " has no " + std::string(v.typeName()) +
                         " component");
        } else if (!v.assignFrom(walk_.objectBuiltFor(target))) {
            fail(src.origin, label,
                 inQuotes(j["object"].get<std::string>()) + " has no " + std::string(v.typeName()));
        }
    }
    void readValue(const Json& j, const FieldValue& src, const Label& label, DataField& v) {
        if (!plainPass()) return;
        if (j.is_null()) {
            v.set(nullptr);
            return;
        }
        if (!j.is_string() || !isContentName(j.get_ref<const std::string&>()))
            fail(src.origin, label, expected("a data file name such as \"ships/Falcon\", or null", j));
        const std::string& name = j.get_ref<const std::string&>();
        // A data file is read at its first use in the check, and later uses through the same
        // source share that one record. This is why two fields that name the same file must expect
        // the same record type.
        const TemplateSource::DataRecord* known = walk_.templates.findData(name);
        if (known && known->type != v.recordType())
            fail(src.origin, label,
                 "data file " + inQuotes(name) + " is already read as a record of another kind");
        // A build reads no data files. It relies on the check having stored each record, and stops
        // if one is not there.
        if (!known && walk_.mode != Mode::Check)
            throw ContentError("data file " + inQuotes(name) + " was not read before the build");
        if (const auto path = walk_.templates.folder().dataFile(name); !known && !contentFileExists(path))
            fail(src.origin, label,
                 "data file " + inQuotes(name) + " not found (no file " + path.string() + ")");
        v.set(known ? known->record : readDataFile(name, v));
    }
    std::shared_ptr<const void> readDataFile(const std::string& name, const DataField& v);
    void readValue(const Json& j, const FieldValue& src, const Label& label, ArrayField& v);
    void readValue(const Json& j, const FieldValue& src, const Label& label, RecordField& v);
    void readValue(const Json& j, const FieldValue& src, const Label& label, EnumField& v) {
        if (!plainPass()) return;
        std::string allowed;
        // The position in names() is the value that gets set: the second name sets 1. The list for
        // the message grows along the way and is complete exactly when no name has matched, the
        // only case that needs it.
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
    // The owner is passed separately from the definition, because the lists of names are keyed by
    // the C++ type and not by the type's name in the files.
    ComponentReader(Walk& walk, const ComponentDef& def, std::type_index owner)
        : FieldReader(walk, owner), def_(def), type_(def.type->name) {}

    /// Fails on a value that names no field of the component.
    void checkAllKnown() const {
        // Call this only after the component has listed its fields in Check mode. known_ is filled
        // by those visits, and before them every written value would look unknown.
        for (const FieldValue& f : def_.fields)
            if (std::find(known_.begin(), known_.end(), f.name) == known_.end())
                fail(f.origin, std::string(def_.type->name) + "." + f.name, "no such field" + knownList());
    }

  protected:
    const Json* find(std::string_view name, const FieldValue*& source) override {
        for (const FieldValue& f : def_.fields)
            if (f.name == name) {
                source = &f;
                return &f.value;
            }
        return nullptr;
    }
    Label labelOf(std::string_view name) const override { return Label(type_, name); }
    // Each FieldValue here stands for exactly one field, so what the check read can be kept in it.
    // The readers for records and list elements leave this false.
    bool ownsValues() const override { return true; }

  private:
    std::string knownList() const {
        std::string list;
        for (const std::string& k : known_) list += (list.empty() ? "" : ", ") + k;
        return " (" + std::string(def_.type->name) + " has " + (list.empty() ? "no fields" : list) + ")";
    }

    const ComponentDef& def_;
    // The labels made by labelOf point to this one, so it is a member and the reader has to
    // outlive them.
    Label type_;
};

/// The fields of a record value: a JSON object.
class RecordReader final : public FieldReader {
  public:
    RecordReader(Walk& walk, const Json& object, const FieldValue& source, Label label, std::type_index owner)
        : FieldReader(walk, owner), object_(object), source_(source), label_(label) {}

    void checkAllKnown() const {
        for (const auto& [key, value] : object_.items())
            if (std::find(known_.begin(), known_.end(), key) == known_.end()) {
                std::string list;
                for (const std::string& k : known_) list += (list.empty() ? "" : ", ") + k;
                fail(source_.origin, Label(label_, key), "no such field (the record has " + list + ")");
            }
    }

  protected:
    const Json* find(std::string_view name, const FieldValue*& source) override {
        auto it = object_.find(name);
        if (it == object_.end()) return nullptr;
        // A field inside a record has no FieldValue of its own. The record's stands in, which
        // gives nested references their scope and messages their origin.
        source = &source_;
        return &*it;
    }
    Label labelOf(std::string_view name) const override { return Label(label_, name); }

  private:
    const Json& object_;
    const FieldValue& source_;
    Label label_;
};

/// One element of a list value, visited under its index.
class ElementReader final : public FieldReader {
  public:
    // The owner and field name are those of the list, so each text in a list is checked against
    // the names registered for the list's field.
    ElementReader(Walk& walk, const Json& element, const FieldValue& source, Label label,
                  std::type_index owner, std::string_view list)
        : FieldReader(walk, owner), element_(element), source_(source), label_(label), list_(list) {}

  protected:
    // The visited name is ignored here and in labelOf: the reader holds a single element, and its
    // label already ends in the index.
    const Json* find(std::string_view, const FieldValue*& source) override {
        source = &source_;
        return &element_;
    }
    Label labelOf(std::string_view) const override { return label_; }
    std::string_view fieldOf(std::string_view) const override { return list_; }

  private:
    const Json& element_;
    const FieldValue& source_;
    Label label_;
    std::string_view list_;
};

// There is no test of the mode here, because the elements may be references and must be reached in
// the Refs pass too. Elements of plain kinds skip themselves then.
void FieldReader::readValue(const Json& j, const FieldValue& src, const Label& label, ArrayField& v) {
    if (!j.is_array()) fail(src.origin, label, expected("a list", j));
    const std::size_t most = std::min(v.maxSize(), kMaxListLength);
    // The limit is the smaller of the field's own and the general one, and it is tested before
    // resize() so that an oversized list is never allocated.
    if (j.size() > most)
        fail(src.origin, label,
             "a list of " + std::to_string(j.size()) + " entries; at most " + std::to_string(most));
    // In the Refs pass the list already has its size from the Values pass. Leaving it alone keeps
    // the elements written there, to which only the references are still to be added.
    if (v.size() != j.size()) v.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        ElementReader element(walk_, j[i], src, Label(label, i), owner_, field_);
        v.visitElement(i, element);
    }
}

// A data file is one record's values, checked like a record written in place. It stands on its own:
// nothing in it names an object of the scene that uses it.
std::shared_ptr<const void> FieldReader::readDataFile(const std::string& name, const DataField& v) {
    const std::filesystem::path path = walk_.templates.folder().dataFile(name);
    const Json file = readJsonFile(path, path.string());
    // Stands in for the FieldValue a scene would supply: messages point to the data file, and
    // paths are looked up in the scene scope.
    const FieldValue source{"", Json(), kSceneScope,
                            Origin{std::make_shared<const std::string>(path.string()), ""}};
    if (!file.is_object()) fail(source.origin, expected("an object of field values", file));
    // Templates the record names are read into a source of its own: the scene's source keeps the
    // record, so a reference from the record back into that source would keep both for ever.
    std::shared_ptr<TemplateSource> templates = walk_.templates.separate();
    // Without scene roots resolve() finds nothing in the scene scope, so a record that names an
    // object fails here, while a null reference passes.
    Walk alone{Mode::Check, *templates, nullptr};
    const std::string recordName = path.stem().string();
    RecordReader reader(alone, file, source, Label(recordName), v.recordType());
    // The record has to be made before checkAllKnown, which compares the file's keys with the
    // fields met while reading it.
    std::shared_ptr<const void> record = v.makeRecord(reader);
    reader.checkAllKnown();
    // Stored only after every check has passed, so a record that failed is not found by a later
    // field that names the same file.
    walk_.templates.addData(name, {v.recordType(), record});
    return record;
}

void FieldReader::readValue(const Json& j, const FieldValue& src, const Label& label, RecordField& v) {
    if (!j.is_object()) fail(src.origin, label, expected("an object of field values", j));
    RecordReader record(walk_, j, src, label, v.recordType());
    // Runs in every mode, as a record may hold references. In the check it also has to come first:
    // checkAllKnown needs the visited names, and checkBinding relies on the fields having the
    // right shapes.
    v.visitFields(record);
    if (walk_.mode != Mode::Check) return;
    record.checkAllKnown();
    if (v.recordType() == typeid(ControlAction)) checkBinding(j, src, label);
}

/// The names of the operations `component` lists.
class OperationNames final : public OperationVisitor {
  public:
    // All three kinds of operation add just their name; none of the callables is run.
    void visit(std::string_view name, const std::function<void()>&) override { add(name); }
    void visit(std::string_view name, const std::function<void(int)>&) override { add(name); }
    void visit(std::string_view name, const std::function<void(const std::string&)>&) override { add(name); }
    std::string text;

  private:
    void add(std::string_view name) { text += (text.empty() ? "" : ", ") + std::string(name); }
};

void FieldReader::checkBinding(const Json& j, const FieldValue& src, const Label& label) const {
    // The record's own fields were read and found good: only what they name is left to check.
    const bool switches = j.contains("kind") && j["kind"] == enumNames(ControlActionKind{})[1];
    const auto target = j.find("target");
    if (target == j.end() || target->is_null())
        fail(src.origin, Label(label, "target"), "the binding names no object");
    std::string twice;
    // Reading the target field has already settled the form {"object": "Path"}, so these accesses
    // need no test of their own.
    const std::string& path = (*target)["object"].get_ref<const std::string&>();
    const ObjectDef* object = walk_.resolve(src.scope, path, &twice);
    if (!object) fail(src.origin, Label(label, "target"), missingObject(path, twice));
    if (switches) return;
    const std::string operation = j.value("operation", std::string());
    if (operation.empty()) fail(src.origin, Label(label, "operation"), "the binding names no operation");
    const std::string component = j.value("component", std::string());
    const auto& detached = walk_.detached.at(object);
    bool typeFound = false;
    // detached[i] belongs to components[i], because makeDetached created them in that order. With
    // no component named, each one on the object is tried and the first that lists the operation
    // is enough.
    for (std::size_t i = 0; i < object->components.size(); ++i) {
        if (!component.empty() && object->components[i].type->name != component) continue;
        typeFound = true;
        if (findOperation(*detached[i], operation)) return;
        // With a component named, the first one of that type decides, and the message can list
        // what it does offer.
        if (!component.empty()) {
            OperationNames names;
            detached[i]->operations(names);
            fail(src.origin, Label(label, "operation"),
                 component + " has no operation " + inQuotes(operation) + " (" + component + " has " +
                     (names.text.empty() ? "none" : names.text) + ")");
        }
    }
    // Reaching this point means nothing matched: either the named component is not on the object,
    // or none was named and no component there lists the operation.
    if (!component.empty() && !typeFound)
        fail(src.origin, Label(label, "component"), inQuotes(path) + " has no " + component + " component");
    fail(src.origin, Label(label, "operation"),
         "no component on " + inQuotes(path) + " has the operation " + inQuotes(operation));
}

template <class F>
void forEachObject(const ObjectDef& def, Walk& walk, F&& f) {
    // Visits a parent before its children, depth first. While `f` runs, the chain holds every
    // object from the root down to `def`, and resolve() needs that to find the start of a scope.
    walk.chain.push_back(&def);
    f(def);
    for (const ObjectDef& child : def.children) forEachObject(child, walk, f);
    walk.chain.pop_back();
}

// Makes one component per definition, without an object to sit on, for the whole tree below `def`.
// The list keeps the order of def.components, since checkTree and checkBinding pair the two by
// index.
void makeDetached(const ObjectDef& def, Walk& walk) {
    auto& list = walk.detached[&def];
    for (const ComponentDef& c : def.components) list.push_back(c.type->makeDetached());
    for (const ObjectDef& child : def.children) makeDetached(child, walk);
}

}  // namespace

// Checks either a scene or, when `sceneRoots` is null, the single template at `templateRoot`,
// which must then not be null. The first bad value ends the check by throwing. The detached
// components go away with the walk; what remains are the values kept in the definitions and
// whatever was added to the template source.
void checkTree(TemplateSource& templates, const std::vector<ObjectDef>* sceneRoots,
               const ObjectDef* templateRoot) {
    Walk walk{Mode::Check, templates, sceneRoots};
    auto check = [&](const ObjectDef& def) {
        const auto& instances = walk.detached.at(&def);
        for (std::size_t i = 0; i < def.components.size(); ++i) {
            const Component& instance = *instances[i];
            // typeid on a reference gives the type of the actual component, not Component, and
            // that is the type the lists of names are registered under.
            ComponentReader reader(walk, def.components[i], typeid(instance));
            instances[i]->fields(reader);
            reader.checkAllKnown();
        }
    };
    if (sceneRoots) {
        // All roots get their detached components before the first one is checked, because a field
        // of the first root may refer to an object under the last.
        for (const ObjectDef& root : *sceneRoots) makeDetached(root, walk);
        for (const ObjectDef& root : *sceneRoots) forEachObject(root, walk, check);
    } else {
        makeDetached(*templateRoot, walk);
        forEachObject(*templateRoot, walk, check);
    }
}

// Expects `components` in the order of the walk: for each object its components as defined, then
// its children's. For a root with two components and a child with one, entries 0 and 1 are the
// root's and entry 2 is the child's. Entries are paired by position alone, so a builder that used
// another order would have values written into the wrong component.
void writeFields(Walk& walk, std::span<const ObjectDef* const> roots, const BuiltComponents& components) {
    auto writeAll = [&](Mode mode) {
        walk.mode = mode;
        std::size_t next = 0;  // the walk meets the objects in the order they were built
        for (const ObjectDef* root : roots)
            forEachObject(*root, walk, [&](const ObjectDef& def) {
                for (const ComponentDef& c : def.components) {
                    // at() throws when there are fewer components than definitions, where [] would
                    // read past the end.
                    Component& built = *components.at(next++);
                    ComponentReader reader(walk, c, typeid(built));
                    built.fields(reader);
                }
            });
    };
    // Cleared for each build, since a walk that was used before may still have it set.
    walk.refsMet = false;
    writeAll(Mode::Values);
    // Most copies (a shot, a block) name no other object: nothing is left to write then.
    if (!walk.refsMet) return;
    // The binary search in objectBuiltFor depends on this order. Sorting waits until a reference
    // has been met, so copies without references do not pay for it.
    std::sort(walk.built.begin(), walk.built.end(),
              [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
    // The second walk counts from 0 again and meets the same components in the same order, this
    // time filling in only the references.
    writeAll(Mode::Refs);
}

}  // namespace platform::content
