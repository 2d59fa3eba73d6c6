// Every number a designer writes declares the values that make sense, so that no content can ask
// for a billion particles or a wave of ten million ships.
#include <gtest/gtest.h>

#include "game/GameComponents.h"
#include "platform/content/EngineComponents.h"
#include "platform/core/ComponentTypes.h"
#include "platform/core/Fields.h"
#include "support/TestGame.h"

namespace {

/// Collects the fields that take a number with no range, records and list elements included.
class UnrangedNumbers final : public platform::FieldVisitor {
  public:
    explicit UnrangedNumbers(std::string prefix) : prefix_(std::move(prefix)) {}

    // Numbers without a range arrive in the two-argument overloads and are collected; a field
    // declared with a range goes to the three-argument ones below, which do nothing.
    void visit(std::string_view name, int&) override { found(name); }
    void visit(std::string_view name, float&) override { found(name); }
    void visit(std::string_view, int&, platform::FieldRange) override {}
    void visit(std::string_view, std::uint8_t&, platform::FieldRange) override {}
    void visit(std::string_view, float&, platform::FieldRange) override {}
    void visit(std::string_view, platform::Vec2&, platform::FieldRange) override {}
    void visit(std::string_view, bool&) override {}
    // A byte cannot exceed 255 even with no declared range, so it is not collected.
    void visit(std::string_view, std::uint8_t&) override {}
    void visit(std::string_view, std::string&) override {}
    void visit(std::string_view, platform::Vec2&) override {}
    void visit(std::string_view, platform::Vec3&) override {}
    void visit(std::string_view, platform::Color&) override {}
    void visit(std::string_view, platform::LayerMask&) override {}
    void visit(std::string_view, platform::Gradient&) override {}
    void visit(std::string_view, platform::EaseCurve&) override {}
    void visit(std::string_view, platform::TemplateRef&) override {}
    void visit(std::string_view, platform::ObjectRef&) override {}
    void visit(std::string_view, platform::ComponentRef&) override {}
    void visit(std::string_view, platform::EnumField&) override {}
    void visit(std::string_view name, platform::ArrayField& list) override {
        // An empty list would hide its element's fields, so it is given one entry to visit. The
        // component is a throwaway made by the test, so changing it affects nothing else.
        if (list.size() == 0) list.resize(1);
        UnrangedNumbers element(pathTo(name) + "[]");
        // The element comes back under the name "0", which pathTo maps to the prefix alone; its
        // findings are then copied up to this visitor.
        list.visitElement(0, element);
        fields.insert(fields.end(), element.fields.begin(), element.fields.end());
    }
    void visit(std::string_view name, platform::DataField& data) override {
        UnrangedNumbers inner(pathTo(name));
        data.makeRecord(inner);
        fields.insert(fields.end(), inner.fields.begin(), inner.fields.end());
    }
    void visit(std::string_view name, platform::RecordField& record) override {
        UnrangedNumbers inner(pathTo(name));
        record.visitFields(inner);
        fields.insert(fields.end(), inner.fields.begin(), inner.fields.end());
    }

    std::vector<std::string> fields;

  private:
    /// "Type.field", "Type.list[]" for an element (visited under its index), "Type.list[].field".
    std::string pathTo(std::string_view name) const {
        // Example: "enemyConfigs" under the prefix "WaveSystem" gives "WaveSystem.enemyConfigs",
        // to which the list adds "[]". Its record comes in as "0" and keeps that path, so the
        // field "enemies" becomes "WaveSystem.enemyConfigs[].enemies".
        return name == "0" ? prefix_ : prefix_ + "." + std::string(name);
    }
    void found(std::string_view name) { fields.push_back(pathTo(name)); }
    std::string prefix_;
};

}  // namespace

TEST(FieldRanges, EveryNumberOfEveryComponentTypeDeclaresItsRange) {
    testing_support::TestGame game;
    platform::ComponentTypes types;
    platform::registerEngineComponents(types);
    game::registerGameComponents(types);
    std::vector<std::string> unranged;
    for (const auto& type : types.all()) {
        // Asks each registered type for a detached instance, so its fields can be walked without
        // placing it in a scene; a newly registered component is covered with no change here.
        auto component = type.makeDetached();
        UnrangedNumbers visitor{std::string(type.name)};
        component->fields(visitor);
        unranged.insert(unranged.end(), visitor.fields.begin(), visitor.fields.end());
    }
    // Joins the findings into one message, so a failing run names every field that still needs a
    // range.
    std::string list;
    for (const std::string& field : unranged) list += "\n  " + field;
    EXPECT_TRUE(unranged.empty()) << "numbers without a range:" << list;
}
