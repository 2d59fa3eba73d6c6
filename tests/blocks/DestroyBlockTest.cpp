/*
 * Kills a block whose half-second effect sits on a child object, and checks the two stages of its
 * end: hidden and without a collider at once, out of the scene only after the effect.
 */
#include <gtest/gtest.h>

#include "blocks/DestroyBlock.h"
#include "platform/physics/Collider.h"
#include "platform/view/Rendering.h"
#include "shared/Health.h"
#include "support/TestGame.h"

using namespace platform;
using game::Health;
using testing_support::TestGame;

TEST(DestroyBlock, ABrokenBlockVanishesAtOnceAndGoesWhenItsEffectHasRun) {
    TestGame game;
    SceneObject* block = nullptr;
    Particles* effect = nullptr;
    game.build([&](Scene& s) {
        block = &s.createObject("block");
        block->addComponent<SpriteRenderer>();
        block->addComponent<BoxCollider>();
        auto& debris = s.createObject("debris", block);
        effect = &debris.addComponent<Particles>();
        effect->playOnAwake = false;
        effect->duration = 0.5f;
        block->addComponent<Health>().hp = 30;
        block->addComponent<game::DestroyBlock>();
    });
    game.frames(1);
    // The handle turns null when the block is destroyed, whereas the plain pointer would dangle.
    Handle<SceneObject> handle(block);
    block->findComponent<Health>()->Damage(100);
    EXPECT_FALSE(block->findComponent<SpriteRenderer>()->enabled());
    EXPECT_FALSE(block->findComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(effect->isPlaying()) << "the first effect on the block or its children";
    // 0.4 s falls inside the 0.5 s effect; the further 0.2 s makes 0.6 s and passes its end.
    game.seconds(0.4);
    EXPECT_TRUE(handle != nullptr);
    game.seconds(0.2);
    EXPECT_TRUE(handle == nullptr);
}
