/*
 * Paints the engine's active scene onto the canvas as one frame: stars, then world renderers by
 * sorting order, then the UI on top. Shapes gather in two meshes, `solid_` for alpha blending and
 * `glow_` for additive, and reach the canvas only when flushed, so the moments of flushing decide
 * what covers what. World drawing flushes before a solid shape would slip under earlier glow; UI
 * drawing flushes before each label, which is copied straight to the renderer.
 */
#include "app/Drawer.h"

#include <algorithm>
#include <cmath>

#include "app/Shapes.h"
#include "platform/Engine.h"
#include "platform/FollowCamera.h"
#include "platform/Joystick.h"
#include "platform/PanelGroup.h"
#include "platform/Quality.h"
#include "platform/Rendering.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/UiControls.h"
#include "platform/UiRect.h"

namespace app {

using platform::Rect;
using platform::SceneObject;
using platform::UiSystem;

namespace {

Color withAlpha(Color c, float alpha) {
    c.a *= std::clamp(alpha, 0.0f, 1.0f);
    return c;
}

Color scaled(Color c, float factor) {
    return {c.r * factor, c.g * factor, c.b * factor, c.a};
}

/// How a control shows its state on its image: darker while held, faded while not interactable.
Color controlTint(const SceneObject& object, Color c) {
    // A disabled button returns before the pressed test, so it never darkens as well: white
    // becomes 0.7 grey at half alpha.
    if (auto* button = object.getComponent<platform::Button>()) {
        if (!button->isInteractable())
            return {c.r * 0.5f + 0.2f, c.g * 0.5f + 0.2f, c.b * 0.5f + 0.2f, c.a * 0.5f};
        if (button->isPressed()) return scaled(c, 0.7f);
    }
    if (auto* toggle = object.getComponent<platform::Toggle>(); toggle && !toggle->isInteractable())
        return withAlpha(c, 0.5f);
    return c;
}

/// Degrees of turn about z of a rotation (the game turns only about z).
float turnDegrees(const platform::Quat& q) {
    // A turn by a about z has z = sin(a/2) and w = cos(a/2), so atan2 yields half the angle: 90
    // degrees gives z = w, hence 45, doubled to 90.
    return glm::degrees(2.0f * std::atan2(q.z, q.w));
}

const Shape& shapeNamed(const std::string& name) {
    const Shape* shape = findShape(name);
    return shape ? *shape : fallbackShape();
}

/// The unit box of a shape stretched over a screen rectangle (screen y runs down), turned
/// counter-clockwise by `degrees` about its centre.
Placement placeInRect(const Rect& r, float degrees = 0.0f) {
    const float c = std::cos(glm::radians(degrees)), s = std::sin(glm::radians(degrees));
    // The two vectors are the box's x and y axes in pixels. At 0 degrees they are (width, 0) and
    // (0, -height), the minus turning the shape's up into screen up; at 90 degrees the x axis
    // becomes (0, -width), pointing up.
    return {r.center(), Vec2(c, -s) * r.size.x, Vec2(-s, -c) * r.size.y};
}

}  // namespace

// `text` may be null: labels are then skipped and the rest is drawn as usual.
Drawer::Drawer(Canvas& canvas, TextCache* text) : canvas_(canvas), text_(text) {}

void Drawer::flush(Mesh& mesh, Blend blend) {
    canvas_.drawMesh(mesh, blend);
    mesh.clear();
}

void Drawer::draw(platform::Engine& engine) {
    canvas_.clear(kBackground);
    drawWorld(engine);
    drawUi(engine);
    if (text_) text_->endFrame();
}

void Drawer::drawWorld(platform::Engine& engine) {
    const platform::QualityPreset& quality = engine.quality().current();
    platform::Scene& scene = engine.activeScene();
    const platform::FollowCamera* camera = scene.view().mainCamera();
    // Without a main camera the view centres on the origin with an orthographic size of 5.
    const WorldView view(camera ? camera->viewCenter() : Vec2(0.0f), camera ? camera->orthographicSize : 5.0f,
                         canvas_.width(), canvas_.height());
    stars_.draw(glow_, view, quality.starDensity);
    flush(glow_, Blend::Additive);

    const auto& renderers = scene.view().renderers();
    order_.clear();
    // Empty slots and disabled renderers are passed over; the index is kept beside the order to
    // break ties and to find the renderer again.
    for (std::size_t i = 0; i < renderers.size(); ++i)
        if (renderers[i] && renderers[i]->isEnabledInScene())
            order_.push_back({renderers[i]->sortingOrder, i});
    std::sort(order_.begin(), order_.end());  // by order, then creation: stable without allocating
    for (const auto& [sortingOrder, index] : order_) {
        const platform::Renderer* r = renderers[index];
        if (const auto* sprite = dynamic_cast<const platform::SpriteRenderer*>(r)) {
            drawSprite(*sprite, view);
        } else if (const auto* particles = dynamic_cast<const platform::ParticleSystem*>(r)) {
            drawParticles(*particles, view, quality);
        } else if (const auto* trail = dynamic_cast<const platform::TrailRenderer*>(r)) {
            drawTrail(*trail, view, quality);
        }
    }
    flushWorld();
}

// Solid goes out first, so glow brightens the shapes batched with it. Callers flush before adding
// solids when `glow_` holds anything: a sprite at order 2 thus covers a glowing trail at order 1,
// while runs of sprites without glow share one batch.
void Drawer::flushWorld() {
    flush(solid_, Blend::Alpha);
    flush(glow_, Blend::Additive);
}

void Drawer::drawSprite(const platform::SpriteRenderer& sprite, const WorldView& view) {
    const SceneObject& object = sprite.object();
    const Vec2 position(sprite.drawnPosition());
    const Vec2 size = sprite.size * Vec2(object.worldScale());
    // A square's corner lies about 0.71 sides from its centre, so 0.75 of the longer side covers
    // any turn. The absolute values allow for mirrored, negative scales. Leaving here also spares
    // a flush for an unseen sprite.
    if (!view.mayBeVisible(position, 0.75f * std::max(std::abs(size.x), std::abs(size.y)))) return;
    // Glow drawn before this sprite must stay under it.
    if (!glow_.empty()) flushWorld();
    appendShape(solid_, shapeNamed(sprite.shape),
                view.place(position, turnDegrees(sprite.drawnRotation()), size), sprite.color);
}

void Drawer::drawParticles(const platform::ParticleSystem& system, const WorldView& view,
                           const platform::QualityPreset& quality) {
    const auto particles = system.particles();
    if (particles.empty()) return;
    if (!glow_.empty()) flushWorld();
    const Shape& shape = shapeNamed(system.shape);
    // Lower presets draw an even share of the particles, spread over the whole system.
    const float share = std::clamp(quality.particleScale, 0.0f, 1.0f);
    float due = 0.0f;
    for (const platform::Particle& p : particles) {
        // Each particle adds the share, and one is drawn whenever the sum reaches 1: a share of
        // 0.25 draws the 4th, 8th and so on, and 0 draws none. Counting comes before the
        // visibility test, so the choice does not depend on the camera.
        due += share;
        if (due < 1.0f) continue;
        due -= 1.0f;
        if (!view.mayBeVisible(p.position, p.size)) continue;
        const Color c = system.colorOf(p);
        appendShape(solid_, shape, view.place(p.position, 0.0f, Vec2(p.size)), c);
        if (quality.glow)
            glow_.addGlow(view.toScreen(p.position), p.size * 1.5f * view.pixelsPerUnit(),
                          withAlpha(c, 0.45f), 12);
    }
}

void Drawer::drawTrail(const platform::TrailRenderer& trail, const WorldView& view,
                       const platform::QualityPreset& quality) {
    if (!quality.trails) return;
    const auto points = trail.points();
    if (points.empty()) return;
    if (!glow_.empty()) flushWorld();
    // These three lists run in parallel, one entry per strip point, and are refilled for each
    // trail.
    trailPoints_.clear();
    trailWidths_.clear();
    trailColors_.clear();
    // From the object (the head, colour at 0) back to the oldest point (colour at 1).
    const Vec2 head(trail.drawnPosition());
    trailPoints_.push_back(view.toScreen(head));
    // The test reads `i` before lowering it, so the unsigned index stops after 0 without wrapping.
    for (std::size_t i = points.size(); i-- > 0;) trailPoints_.push_back(view.toScreen(points[i].position));
    const float widthPixels = trail.width * view.pixelsPerUnit();
    const std::size_t n = trailPoints_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        // The tail keeps 30% of the width: a 10-pixel trail ends 3 pixels wide.
        trailWidths_.push_back(widthPixels * (1.0f - 0.7f * t));  // tapers towards the tail
        trailColors_.push_back(trail.colorGradient.evaluate(t));
    }
    solid_.addStrip(trailPoints_, trailWidths_, trailColors_);
    if (quality.glow) {
        // The lists are changed in place for the halo, so this must follow the solid strip, which
        // needs the original widths and colours. A 10-pixel head gets a 25-pixel halo.
        for (float& w : trailWidths_) w *= 2.5f;
        for (Color& c : trailColors_) c.a *= 0.35f;
        glow_.addStrip(trailPoints_, trailWidths_, trailColors_);
    }
}

void Drawer::drawUi(platform::Engine& engine) {
    const UiSystem& ui = engine.activeScene().ui();
    ui.drawOrder(elements_);
    for (SceneObject* object : elements_) drawElement(ui, *object);
    // The focus ring comes after every element so that none can cover it.
    if (const platform::UiControl* focused = ui.focusedControl()) drawFocus(ui, *focused);
    flush(solid_, Blend::Alpha);
}

void Drawer::drawFocus(const UiSystem& ui, const platform::UiControl& control) {
    const Rect box = ui.screenRect(*control.object().getComponent<platform::UiRect>());
    // Both sizes follow the UI scale but have a floor, so the ring stays visible on small screens:
    // scale 1 gives a gap of 10 and a width of 6, scale 0.25 gives 4 and 2.
    const float gap = std::max(4.0f, 10.0f * ui.scale());
    const float width = std::max(2.0f, 6.0f * ui.scale());
    const Vec2 min = box.min - Vec2(gap), max = box.max() + Vec2(gap);
    const Color ring{1.0f, 0.85f, 0.3f, 0.95f};
    solid_.addRect(min, {max.x, min.y + width}, ring);
    solid_.addRect({min.x, max.y - width}, max, ring);
    // The side bars fit between the top and bottom ones; overlapping corners would blend the
    // translucent colour twice and show darker or brighter.
    solid_.addRect({min.x, min.y + width}, {min.x + width, max.y - width}, ring);
    solid_.addRect({max.x - width, min.y + width}, {max.x, max.y - width}, ring);
}

void Drawer::drawElement(const UiSystem& ui, SceneObject& object) {
    const auto* area = object.getComponent<platform::UiRect>();
    if (!area) return;
    const float alpha = platform::groupAlpha(object);
    if (alpha <= 0.0f) return;
    const Rect box = ui.screenRect(*area);

    // A named picture wins over the plain shape, and only pictures take the object's rotation. An
    // enabled image also keeps a toggle from being drawn as a switch.
    if (const auto* image = object.getComponent<platform::Image>(); image && image->enabled()) {
        const Color c = withAlpha(controlTint(object, image->color), alpha);
        if (!image->picture.empty()) {
            appendShape(solid_, findShape(image->picture) ? *findShape(image->picture) : fallbackShape(),
                        placeInRect(box, turnDegrees(object.localRotation)), c);
        } else if (image->shape == platform::ImageShape::Circle) {
            appendShape(solid_, *findShape("circle"), placeInRect(box), c);
        } else {
            solid_.addRect(box.min, box.max(), c);
        }
    } else if (const auto* toggle = object.getComponent<platform::Toggle>(); toggle && toggle->enabled()) {
        // A toggle with no picture of its own is drawn as a switch.
        const Color track =
            withAlpha(toggle->isOn() ? Color{0.2f, 0.75f, 0.4f, 1.0f} : Color{0.35f, 0.35f, 0.4f, 1.0f},
                      alpha * (toggle->isInteractable() ? 1.0f : 0.5f));
        solid_.addRoundedRect(box.min, box.max(), box.size.y * 0.5f, track);
        const float r = box.size.y * 0.4f;
        // The knob's centre sits half a height from the end, the same as the track's corner
        // radius. On a 100 by 40 track it lies 20 pixels in with radius 16, leaving a 4-pixel rim.
        const float x = toggle->isOn() ? box.max().x - box.size.y * 0.5f : box.min.x + box.size.y * 0.5f;
        solid_.addCircle({x, box.center().y}, r, withAlpha(Color::white(), alpha));
    }

    if (const auto* stick = object.getComponent<platform::Joystick>(); stick && stick->enabled()) {
        if (!stick->handle) {  // no knob object of its own: draw one at the direction
            const float radius = 0.5f * std::min(box.size.x, box.size.y);
            // Vertical is negated because screen y runs down. At full push the knob's centre is
            // 0.6 of the radius out and its own radius is 0.4, so it just reaches the edge.
            const Vec2 knob = box.center() + Vec2(stick->horizontal(), -stick->vertical()) * radius * 0.6f;
            solid_.addCircle(knob, radius * 0.4f, withAlpha({1.0f, 1.0f, 1.0f, 0.8f}, alpha));
        }
    }

    if (const auto* label = object.getComponent<platform::Text>(); label && label->enabled() && text_)
        drawText(ui, object, box, alpha);
}

void Drawer::drawText(const UiSystem& ui, SceneObject& object, const Rect& box, float alpha) {
    const auto& label = *object.getComponent<platform::Text>();
    const Color c = withAlpha(label.color, alpha);
    if (label.text.empty() || c.a <= 0.0f) return;
    const int pixels =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(label.fontSize) * ui.scale())));
    // The box width, at least 1 pixel, goes along with the text and pixel size; a null entry
    // leaves the label undrawn.
    const TextCache::Entry* entry = text_->get(label.text, pixels, std::max(1, static_cast<int>(box.size.x)));
    if (!entry) return;
    flush(solid_, Blend::Alpha);  // text goes over what came before it

    const float w = static_cast<float>(entry->width), h = static_cast<float>(entry->height);
    // Alignment counts row by row through a three by three grid: value 5 gives column 2 and row 1,
    // right and middle.
    const int column = static_cast<int>(label.alignment) % 3;  // left, centre, right
    const int row = static_cast<int>(label.alignment) / 3;     // top, middle, bottom
    const float x = column == 0 ? box.min.x : column == 1 ? box.center().x - w * 0.5f : box.max().x - w;
    const float y = row == 0 ? box.min.y : row == 1 ? box.center().y - h * 0.5f : box.max().y - h;
    // Only the vertex's byte colour channels are used here; its position is a dummy. The tint
    // stays on the texture, so it is set again before every copy.
    const MeshVertex tint = vertexAt(Vec2(0.0f), c);
    SDL_SetTextureColorMod(entry->texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(entry->texture, tint.a);
    // Rounding to whole pixels keeps the glyphs sharp: a 35-pixel label centred at 100 would start
    // at 82.5 and is moved to 83.
    const SDL_FRect target{std::round(x), std::round(y), w, h};
    SDL_RenderCopyF(canvas_.renderer(), entry->texture, nullptr, &target);
}

}  // namespace app
