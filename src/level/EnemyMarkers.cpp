#include "level/EnemyMarkers.h"

#include <algorithm>

#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/UiRect.h"
#include "shared/Health.h"

namespace game {

using platform::Vec2;

void EnemyMarkers::fields(platform::FieldVisitor& f) {
    f("waves", waves)("camera", camera)("markerTemplate", markerTemplate)("margin", margin, {0, 1000});
}

platform::SceneObject& EnemyMarkers::markerAt(std::size_t index) {
    while (markers_.size() <= index || !markers_[index]) {
        if (markers_.size() > index) {
            markers_[index] = scene().copyOf(*markerTemplate, &object());
            break;
        }
        markers_.push_back(scene().copyOf(*markerTemplate, &object()));
    }
    return *markers_[index];
}

void EnemyMarkers::onAfterFrame() {
    std::size_t shown = 0;
    const platform::FollowCamera* view = camera.get();
    if (view && waves && waves->currentEnemies && markerTemplate) {
        const platform::Rect canvas = scene().ui().canvasRect();
        const float unitsPerWorld = canvas.height() * 0.5f / std::max(view->orthographicSize, 0.01f);
        const Vec2 half = canvas.size * 0.5f / unitsPerWorld;  // the view's half size in world units
        const Vec2 inside = glm::max(half - Vec2(margin / unitsPerWorld), Vec2(0.01f));
        const Vec2 centre = view->viewCenter();
        for (const auto& enemy : *waves->currentEnemies) {
            if (!enemy || enemy->aliveStatus() != Health::State::Alive) continue;
            const Vec2 offset = Vec2(enemy->object().position()) - centre;
            if (std::abs(offset.x) <= half.x && std::abs(offset.y) <= half.y) continue;  // on the screen
            const float scale = std::min(offset.x != 0.0f ? inside.x / std::abs(offset.x) : 1e9f,
                                         offset.y != 0.0f ? inside.y / std::abs(offset.y) : 1e9f);
            platform::SceneObject& marker = markerAt(shown++);
            marker.setActive(true);
            if (auto* rect = marker.getComponent<platform::UiRect>())
                rect->anchoredPosition = offset * scale * unitsPerWorld;
        }
    }
    for (std::size_t i = shown; i < markers_.size(); ++i)
        if (markers_[i]) markers_[i]->setActive(false);
}

}  // namespace game
