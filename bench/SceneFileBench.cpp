// Reading and building a large level from files: a block field of many placed templates.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/content/SceneFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "support/TestGame.h"

namespace {

// Times the two halves of loading a block field apart: turning its JSON files into a blueprint,
// and building a scene from a blueprint prepared once. Both benchmarks write the files first,
// untimed, and register the component type in a local registry that the content folder points to,
// so the registry must outlive the folder's use.
class Block : public platform::Component {
  public:
    QUORVANE_COMPONENT(Block)
    int hp = 1;
    float weight = 1.0f;
    platform::Color tint;
    platform::ObjectRef field;
    void fields(platform::FieldVisitor& f) override {
        // These names must match the JSON keys written below: "hp" and "tint" come from the
        // template, "field" from each placement's override, and "weight" from neither.
        f("hp", hp)("weight", weight)("tint", tint)("field", field);
    }
};

/// A content folder in /tmp with one block template and a scene placing it `count` times.
std::filesystem::path writeBlockField(int count) {
    // The count in the name keeps the sizes apart; both benchmarks rewrite the same folder for an
    // equal count.
    auto root = std::filesystem::temp_directory_path() / ("quorvane-bench-" + std::to_string(count));
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "templates");
    std::ofstream(root / "templates" / "Block.json")
        << R"({"name": "Block", "components": [{"type": "Block", "hp": 3, "tint": "#808080"}],
              "children": [{"name": "Glow"}]})";
    // Closed by its destructor on return, so the scene is complete on disk before a caller reads
    // it.
    std::ofstream scene(root / "scenes" / "Field.json");
    // Each block is two objects: a large field declares the budget it needs.
    scene << R"({"objectBudget": )" << 2 * count + 1
          << R"(, "objects": [{"name": "BlockField", "children": [)";
    // Blocks fill rows of 50: i = 120 gives "B120" at [20, 2]. Each override points the block's
    // field at the parent object by name, so every placement carries a reference to resolve.
    for (int i = 0; i < count; ++i)
        scene << (i ? "," : "") << R"({"template": "Block", "name": "B)" << i << R"(", "position": [)"
              << i % 50 << ", " << i / 50
              << R"(], "overrides": {".": {"Block": {"field": {"object": "BlockField"}}}}})";
    scene << "]}]}";
    return root;
}

void BM_ReadBlockField(benchmark::State& state) {
    platform::ComponentTypes types;
    types.add<Block>();
    platform::ContentFolder folder{writeBlockField(static_cast<int>(state.range(0))), &types};
    platform::FileSceneSource source(folder, "Field");
    long long allocations = 0;
    for (auto _ : state) {
        long long before = testing_support::allocationCount();
        benchmark::DoNotOptimize(source.prepare());
        allocations += testing_support::allocationCount() - before;
    }
    state.counters["allocs/iter"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReadBlockField)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_BuildBlockField(benchmark::State& state) {
    platform::ComponentTypes types;
    types.add<Block>();
    platform::ContentFolder folder{writeBlockField(static_cast<int>(state.range(0))), &types};
    // Prepared once from a temporary source, outside the loop, so file reading stays out of the
    // build's time and allocations.
    auto blueprint = platform::FileSceneSource(folder, "Field").prepare();
    testing_support::TestGame game;
    long long allocations = 0;
    for (auto _ : state) {
        long long before = testing_support::allocationCount();
        game.engine.startScene("Field", [&](platform::Scene& s) { blueprint->build(s); });
        allocations += testing_support::allocationCount() - before;
    }
    state.counters["allocs/iter"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BuildBlockField)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
