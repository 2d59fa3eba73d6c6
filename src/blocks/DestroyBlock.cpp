/*
 * Dying only starts breakBlock, which does the visible work in its first step and leaves the
 * destroying until after the wait.
 */
#include "blocks/DestroyBlock.h"

#include "platform/physics/Collider.h"
#include "platform/view/Rendering.h"
#include "services/AudioManager.h"

namespace game {

using platform::Handle;
using platform::SceneObject;

void DestroyBlock::DieInGame() {
    startSequence(breakBlock(Handle<SceneObject>(object()), "break block"));
}

platform::Sequence breakBlock(Handle<SceneObject> block, std::string_view sound) {
    if (auto* sprite = block->findComponent<platform::SpriteRenderer>()) sprite->setEnabled(false);
    if (auto* box = block->findComponent<platform::BoxCollider>()) box->setEnabled(false);
    auto* effect = block->findInChildren<platform::Particles>();
    if (effect) effect->play();
    playSound(sound);
    co_await platform::wait(effect ? effect->duration : 0.0f);
    // The block may have been destroyed by something else during the wait, so the handle is tested
    // again.
    if (block) block->destroy();
}

}  // namespace game
