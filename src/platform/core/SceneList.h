#pragma once
// The application's scenes in build order. A scene's position is its build index; the game's
// rule is that the scene of level N stands at build index N + 1.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Scene;

/// A scene read and checked, ready to be created on the main thread.
class SceneBlueprint {
  public:
    virtual ~SceneBlueprint() = default;
    /// Creates the scene's objects; may throw ContentError.
    virtual void build(Scene& scene) const = 0;
};

/// Where a scene comes from: a file, or code (tests, demos).
class SceneSource {
  public:
    virtual ~SceneSource() = default;
    /// Reads and checks the scene. Runs on a worker thread for background loads, so it must not
    /// touch the engine; throws ContentError when the content is bad.
    virtual std::shared_ptr<const SceneBlueprint> prepare() const = 0;
    /// True when prepare() costs nothing (scenes built by code): a background load is then ready
    /// at once instead of on a worker thread.
    virtual bool preparesInstantly() const { return false; }
};

class SceneList {
  public:
    void add(std::string name, std::shared_ptr<const SceneSource> source);
    /// A scene built by code.
    void add(std::string name, std::function<void(Scene&)> build);
    void clear() { entries_.clear(); }

    std::optional<int> indexOf(std::string_view name) const;
    const std::string& nameAt(int index) const;
    const SceneSource& sourceAt(int index) const;
    int size() const { return static_cast<int>(entries_.size()); }

  private:
    struct Entry {
        std::string name;
        std::shared_ptr<const SceneSource> source;
    };
    std::vector<Entry> entries_;
};

}  // namespace platform
