#include "level/EnemyMarkers.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiRect.h"
#include "shared/Health.h"

namespace game {

using platform::Vec2;

void EnemyMarkers::fields(platform::FieldVisitor& f) {
    f("waves", waves)("camera", camera)("markerTemplate", markerTemplate)("margin", margin, {0, 1000});
}

namespace {
// How many times the step `d` (UI units) fits between `from` and the edge of [low, high] it heads for.
float reach(float d, float from, float low, float high) {
    if (d > 0.0f) return std::max(high - from, 0.0f) / d;
    if (d < 0.0f) return std::min(low - from, 0.0f) / d;
    return 1e9f;
}
}  // namespace

void EnemyMarkers::onCreate() {
    if (!waves || !markerTemplate) return;
    int largest = 0;
    for (const EnemyConfiguration& wave : waves->enemyConfigs) {
        int ships = 0;
        for (const Enemy& entry : wave.enemies) ships += entry.amount;
        largest = std::max(largest, ships);
    }
    scene().makeCopiesAhead(*markerTemplate, largest - scene().copiesAhead(*markerTemplate), &object());
    markers_.reserve(static_cast<std::size_t>(largest));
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
        const platform::Rect canvas = scene().system<platform::UiSystem>().canvasRect();
        const float unitsPerWorld = canvas.height() * 0.5f / std::max(view->orthographicSize, 0.01f);
        const Vec2 half = canvas.size * 0.5f / unitsPerWorld;  // the view's half size in world units
        // Markers keep inside this object's own rectangle (which may leave the HUD's band clear),
        // `margin` inside its edges, on the line from the screen's centre towards the enemy.
        const auto* own = object().findComponent<platform::UiRect>();
        const platform::Rect area = own ? own->rect() : canvas;
        const Vec2 low = area.min + Vec2(margin), high = area.max() - Vec2(margin);
        const Vec2 middle = canvas.center();
        const Vec2 centre = view->viewCenter();
        for (const auto& enemy : *waves->currentEnemies) {
            if (!enemy || enemy->aliveStatus() != Health::State::Alive) continue;
            const Vec2 offset = Vec2(enemy->object().position()) - centre;
            if (std::abs(offset.x) <= half.x && std::abs(offset.y) <= half.y) continue;  // on the screen
            const Vec2 d = offset * unitsPerWorld;
            const float t =
                std::min(reach(d.x, middle.x, low.x, high.x), reach(d.y, middle.y, low.y, high.y));
            platform::SceneObject& marker = markerAt(shown++);
            marker.setSwitchedOn(true);
            if (auto* rect = marker.findComponent<platform::UiRect>())
                rect->offset = middle + d * t - area.center();
        }
    }
    for (std::size_t i = shown; i < markers_.size(); ++i)
        if (markers_[i]) markers_[i]->setSwitchedOn(false);
}

}  // namespace game
