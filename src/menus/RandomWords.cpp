/*
 * Replaces the label's text with one drawn entry per scene start, and leaves it alone when the
 * list is empty or no label is found.
 */
#include "menus/RandomWords.h"

#include "platform/core/Random.h"
#include "platform/ui/UiControls.h"

namespace game {

void RandomWords::fields(platform::FieldVisitor& f) {
    f("str", str);
}

void RandomWords::onSceneStart() {
    if (str.empty()) return;
    auto* label = object().findComponent<platform::Text>();
    if (!label) return;
    label->text = str[static_cast<std::size_t>(platform::Random::range(0, static_cast<int>(str.size())))];
}

}  // namespace game
