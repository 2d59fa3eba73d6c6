#pragma once
// A scene object template: an authored object (with components and children) stored for copying
// into a scene: ships, enemies, blocks, projectiles, drops, UI pieces. Copies are made by the
// scene (Scene::copyOf); a template only knows how to fill a fresh root object.
#include <functional>
#include <memory>
#include <string>

namespace platform {

class SceneObject;

class Template {
  public:
    /// Fills `root` (a fresh, not yet live object) with its name, placement, components and children.
    using Builder = std::function<void(SceneObject& root)>;

    Template(std::string name, Builder build) : name_(std::move(name)), build_(std::move(build)) {}
    virtual ~Template() = default;

    const std::string& name() const { return name_; }
    virtual void build(SceneObject& root) const { build_(root); }

    static std::shared_ptr<const Template> make(std::string name, Builder build) {
        return std::make_shared<const Template>(std::move(name), std::move(build));
    }

  protected:
    explicit Template(std::string name) : name_(std::move(name)) {}

  private:
    std::string name_;
    Builder build_;
};

}  // namespace platform
