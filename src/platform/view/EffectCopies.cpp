/*
 * Keeps one list of particle copies per template and plays an idle one before it makes another.
 * play() and makeAhead() fill the same lists through addCopy(), so copies made early are found by
 * later plays.
 */
#include "platform/view/EffectCopies.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/view/Rendering.h"

namespace platform {

EffectCopies::EffectCopies(Scene& scene) : scene_(scene) {}

EffectCopies::~EffectCopies() = default;

// Templates are told apart by address. The returned reference holds only until another template is
// added, since effects_ may then move its entries.
EffectCopies::Copies& EffectCopies::copiesOf(const Template& effect) {
    for (Copies& list : effects_)
        if (list.source == &effect) return list;
    return effects_.emplace_back(Copies{&effect, {}});
}

Particles* EffectCopies::addCopy(Copies& list, const Template& effect, Vec3 position) {
    std::erase_if(list.copies, [](const Handle<Particles>& p) { return !p; });
    SceneObject& copy = scene_.copyOf(effect, position, identityRotation());
    auto* particles = copy.findComponent<Particles>();
    if (!particles) return nullptr;
    // Otherwise Particles::advance() would destroy the object at the end of its first play and
    // leave nothing to reuse.
    particles->destroyWhenDone = false;
    list.copies.emplace_back(particles);
    return particles;
}

Particles* EffectCopies::play(const Template& effect, Vec3 position) {
    Copies& list = copiesOf(effect);
    for (const Handle<Particles>& kept : list.copies) {
        Particles* particles = kept.get();
        if (!particles || particles->isPlaying()) continue;
        SceneObject& object = particles->object();
        // Switching off clears leftover particles and the playing state; the move happens while
        // the copy is off.
        object.setSwitchedOn(false);
        object.setPosition(position);
        object.setRotation(identityRotation());
        object.setSwitchedOn(true);
        // With playOnAwake, switching on has already started it and this call returns at once.
        particles->play();
        return particles;
    }
    Particles* particles = addCopy(list, effect, position);
    if (particles) particles->play();
    return particles;
}

void EffectCopies::makeAhead(const Template& effect, int count) {
    Copies& list = copiesOf(effect);
    // A negative count must become 0 before the cast, which would turn it into a huge size.
    list.copies.reserve(list.copies.size() + static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) addCopy(list, effect, Vec3(0.0f));
}

}  // namespace platform
