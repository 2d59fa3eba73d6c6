/*
 * Keeps scenes by position and lets one built by code stand beside one from any other source. A
 * build function is wrapped in a blueprint, and that in a source, so callers use prepare() and
 * build() either way.
 */
#include "platform/core/SceneList.h"

#include <stdexcept>

#include "platform/core/Scene.h"

namespace platform {

namespace {
class CodeBlueprint final : public SceneBlueprint {
  public:
    explicit CodeBlueprint(std::function<void(Scene&)> build) : build_(std::move(build)) {}
    void build(Scene& scene) const override { build_(scene); }

  private:
    std::function<void(Scene&)> build_;
};

class CodeSource final : public SceneSource {
  public:
    explicit CodeSource(std::function<void(Scene&)> build)
        : blueprint_(std::make_shared<CodeBlueprint>(std::move(build))) {}
    // The blueprint is made once and shared, so repeated loads call the same function object.
    std::shared_ptr<const SceneBlueprint> prepare() const override { return blueprint_; }
    bool preparesInstantly() const override { return true; }

  private:
    std::shared_ptr<const SceneBlueprint> blueprint_;
};
}  // namespace

void SceneList::add(std::string name, std::shared_ptr<const SceneSource> source) {
    entries_.push_back({std::move(name), std::move(source)});
}

void SceneList::add(std::string name, std::function<void(Scene&)> build) {
    add(std::move(name), std::make_shared<CodeSource>(std::move(build)));
}

// add() does not check for duplicate names; the first entry with the name wins.
std::optional<int> SceneList::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == name) return static_cast<int>(i);
    return std::nullopt;
}

const std::string& SceneList::nameAt(int index) const {
    // at() throws std::out_of_range for a bad index; -1 becomes a huge unsigned value and throws
    // too.
    return entries_.at(static_cast<std::size_t>(index)).name;
}

const SceneSource& SceneList::sourceAt(int index) const {
    return *entries_.at(static_cast<std::size_t>(index)).source;
}

}  // namespace platform
