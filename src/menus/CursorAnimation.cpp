/*
 * Starts one endless back-and-forth colour tween on the object's image. All four channels fall
 * together, so the image darkens while it turns transparent; the callback tests its handle before
 * each write.
 */
#include "menus/CursorAnimation.h"

#include "platform/core/Scene.h"
#include "platform/core/Tween.h"

namespace game {

using platform::Color;

void CursorAnimation::onSceneStart() {
    tweenTime = 1.0f;
    image = object().findComponent<platform::Image>();
    platform::Handle<platform::Image> target = image;
    scene()
        .tweens()
        .color(&object(), Color{1.0f, 1.0f, 1.0f, 1.0f}, Color{0.0f, 0.0f, 0.0f, 0.0f}, tweenTime,
               [target](const Color& c) {
                   if (target) target->color = c;
               })
        .pingPong(-1);
}

}  // namespace game
