#pragma once
// One-shot effects that play many times a second (a hit's sparks), played again from copies the
// scene keeps instead of a new copy of the template for each. A scene system of the view's room,
// made on first use (`scene.system<platform::EffectCopies>()`); the view itself knows nothing of
// particles.
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/SceneSystem.h"

namespace platform {

class Scene;
class Template;
class Particles;

class EffectCopies final : public SceneSystem {
  public:
    explicit EffectCopies(Scene& scene);
    ~EffectCopies() override;
    EffectCopies(const EffectCopies&) = delete;
    EffectCopies& operator=(const EffectCopies&) = delete;

    /// Plays a one-shot effect at `position`: the Particles on the root of a copy of `effect`. A
    /// copy whose effect has finished plays again (switched off and on, so that it starts afresh
    /// where it is put), else a new copy is made. The copies stay in the scene (they do not
    /// destroy themselves when done), so that effects played many times a second make no heap
    /// call once as many have played at a time before. Returns the effect played; nullptr when
    /// the template has no Particles on its root (its copy stays).
    Particles* play(const Template& effect, Vec3 position);
    /// Makes `count` more idle copies of `effect` for play now (while a scene loads).
    void makeAhead(const Template& effect, int count);

  private:
    struct Copies {
        const Template* source;
        std::vector<Handle<Particles>> copies;
    };
    Copies& copiesOf(const Template& effect);
    /// A new copy of `effect` kept for play, idle at `position`; nullptr without Particles.
    Particles* addCopy(Copies& list, const Template& effect, Vec3 position);

    Scene& scene_;
    std::vector<Copies> effects_;
};

}  // namespace platform
