#pragma once
// A service that a scene has once and that game code reaches through a static reference
// (`Service::instance`): the audio manager, the camera shaker, the level's tallies, the fader.
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StaticState.h"

namespace platform {

/// Base of a per-scene service `Service` (derive as `class Fader : public SceneService<Fader>`).
/// When created it takes `instance`, destroying the live one registered before it, if any; the
/// reference reads none once its scene is gone and is reset with the rest of the static state.
/// A service that overrides onCreate calls SceneService::onCreate first.
template <class Service>
class SceneService : public Component {
  public:
    /// The current scene's service; none once its scene is gone.
    static Handle<Service> instance;

    void onCreate() override {
        static const bool registered = (StaticState::addReset([] { instance.reset(); }), true);
        (void)registered;
        Service& self = static_cast<Service&>(*this);
        if (Service* previous = instance.get(); previous && previous != &self) previous->destroy();
        instance = &self;
    }
};

template <class Service>
Handle<Service> SceneService<Service>::instance;

}  // namespace platform
