/*
 * Draws a whole frame: the background, the world, the interface and, on a portrait screen, a
 * notice to turn the phone. Shapes are gathered into a few meshes and sent to the canvas in
 * batches; a batch is sent early when something drawn later would otherwise end up beneath it.
 * Full-screen veils are found first and folded into the colours of what they cover, so fold_ must
 * match the layer being drawn whenever a mesh is flushed. Pictures and text go to the canvas at
 * once, which is why solid_ is flushed before each of them.
 */
#include "app/draw/Drawer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

#include "app/draw/Shapes.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Quality.h"
#include "platform/core/Scene.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiRect.h"
#include "platform/view/FollowCamera.h"
#include "platform/view/Rendering.h"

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
    if (auto* button = object.findComponent<platform::Button>()) {
        // Tested before the pressed state, so a disabled button looks faded even while held.
        if (!button->isInteractable())
            return {c.r * 0.5f + 0.2f, c.g * 0.5f + 0.2f, c.b * 0.5f + 0.2f, c.a * 0.5f};
        if (button->isPressed()) return scaled(c, 0.7f);
    }
    if (auto* toggle = object.findComponent<platform::Toggle>(); toggle && !toggle->isInteractable())
        return withAlpha(c, 0.5f);
    return c;
}

/// Degrees of turn about z of a rotation (the game turns only about z).
float turnDegrees(const platform::Quat& q) {
    // A turn by t about z has z = sin(t/2) and w = cos(t/2), so the angle is doubled: for 90
    // degrees both are 0.707, atan2 gives 45, and the result is 90.
    return glm::degrees(2.0f * std::atan2(q.z, q.w));
}

/// How far from its position a sprite's shape may reach, turned any way, in world units.
float reachOf(const platform::SpriteRenderer& sprite) {
    const Vec2 size = sprite.size * Vec2(sprite.object().worldScale());
    // Half the diagonal of a box is at most 0.707 of its longer side, so 0.75 covers each angle
    // with a little to spare: a 2 by 2 sprite reaches 1.414 and gets 1.5.
    return 0.75f * std::max(std::abs(size.x), std::abs(size.y));
}

const Shape& shapeNamed(const std::string& name) {
    const Shape* shape = findShape(name);
    return shape ? *shape : fallbackShape();
}

/// The unit box of a shape stretched over a screen rectangle (screen y runs down), turned
/// counter-clockwise by `degrees` about its centre.
Placement placeInRect(const Rect& r, float degrees = 0.0f) {
    const float c = std::cos(glm::radians(degrees)), s = std::sin(glm::radians(degrees));
    // The axes are the box's full sides in pixels. The y axis is negated because shapes have y up:
    // at 0 degrees they are (w, 0) and (0, -h), and at 90 the x axis is (0, -w), pointing up the
    // screen.
    return {r.center(), Vec2(c, -s) * r.size.x, Vec2(-s, -c) * r.size.y};
}

}  // namespace

void PendingAreas::add(Vec2 min, Vec2 max) {
    // When the list is full, all areas merge into one box around them. That box may cover ground
    // none of them did, which can cost a needless flush but never misses an overlap.
    if (count_ == kMost) {
        for (int i = 1; i < kMost; ++i) {
            mins_[0] = glm::min(mins_[0], mins_[i]);
            maxes_[0] = glm::max(maxes_[0], maxes_[i]);
        }
        count_ = 1;
    }
    mins_[count_] = min;
    maxes_[count_] = max;
    ++count_;
}

bool PendingAreas::meets(Vec2 min, Vec2 max) const {
    // Boxes that merely touch count as meeting, and an empty list meets nothing.
    for (int i = 0; i < count_; ++i)
        if (min.x <= maxes_[i].x && mins_[i].x <= max.x && min.y <= maxes_[i].y && mins_[i].y <= max.y)
            return true;
    return false;
}

namespace {

/// How a plain image over the whole screen changes what it covers; nothing for anything else.
std::optional<ColorFold> veilOf(const UiSystem& ui, SceneObject& object, int width, int height) {
    const auto* area = object.findComponent<platform::UiRect>();
    const auto* image = object.findComponent<platform::Image>();
    if (!area || !image || !image->enabled() || !image->picture.empty() ||
        image->shape == platform::ImageShape::Circle)
        return std::nullopt;
    // Anything else on it is drawn over the image, so it has to be drawn as it is.
    if (object.findComponent<platform::Button>() || object.findComponent<platform::Toggle>() ||
        object.findComponent<platform::Joystick>() || object.findComponent<platform::Text>())
        return std::nullopt;
    const Rect box = ui.drawnScreenRect(*area);
    // An image that leaves even a strip of the screen uncovered cannot be a veil, since its fold
    // would also change the colours in that strip.
    if (box.min.x > 0.0f || box.min.y > 0.0f || box.max().x < static_cast<float>(width) ||
        box.max().y < static_cast<float>(height))
        return std::nullopt;
    const float a = std::clamp(image->color.a * platform::groupAlpha(object), 0.0f, 1.0f);
    ColorFold fold;
    // Alpha blending gives under * (1 - a) + colour * a, which is exactly a scale and an offset. A
    // black veil at alpha 0.6 gives scale 0.4 and add 0, so white beneath it shows as 0.4.
    fold.scale = platform::Vec3(1.0f - a);
    fold.add = platform::Vec3(image->color.r, image->color.g, image->color.b) * a;
    return fold;
}

}  // namespace

Drawer::Drawer(Canvas& canvas, TextCache* text)
    : canvas_(canvas), text_(text), dots_(canvas.renderer()), pictures_(canvas.renderer()) {
    // Pixels are kept just for the offscreen surface, which draws meshes from them instead of from
    // textures.
    if (text_) text_->keepPixels(canvas.offscreen());
    pictures_.keepPixels(canvas.offscreen());
}

void Drawer::flush(Mesh& mesh, Blend blend, SDL_Texture* texture, const SDL_Surface* pixels) {
    // The fold goes into the vertex colours here, not when shapes are added. Whatever a mesh holds
    // must therefore be flushed before fold_ changes, or it would be drawn with another layer's
    // veils.
    if (!fold_.isIdentity()) fold_.apply(mesh, blend);
    if (texture)
        canvas_.drawMesh(mesh, blend, texture, pixels);
    else
        canvas_.drawMesh(mesh, blend);
    mesh.clear();
}

void Drawer::texturesLost(bool deviceLost) {
    pictures_.clear();
    // Pictures are dropped in either case; the dots and the text survive unless the device itself
    // was lost.
    if (!deviceLost) return;
    dots_.remake();
    if (text_) text_->clear();
}

void Drawer::findVeils(const UiSystem& ui) {
    veils_.clear();
    // Going through the elements in order leaves veils_ sorted by index, which foldAfter and
    // drawUi both rely on.
    for (std::size_t i = 0; i < elements_.size(); ++i)
        if (auto fold = veilOf(ui, *elements_[i], canvas_.width(), canvas_.height()))
            veils_.push_back({i, *fold});
}

ColorFold Drawer::foldAfter(std::size_t index) const {
    ColorFold fold;
    for (const auto& [at, veil] : veils_)
        if (at > index) fold.then(veil);
    return fold;
}

void Drawer::draw(platform::Engine& engine) {
    const UiSystem& ui = engine.activeScene().system<platform::UiSystem>();
    ui.drawOrder(elements_);
    // Needs elements_ filled by the line above, and has to come before the clear, because the
    // veils change even the background colour.
    findVeils(ui);
    fold_ = ColorFold();
    // The world and the background lie under the whole interface, so they start with every veil
    // folded in, lowest first.
    for (const auto& veil : veils_) fold_.then(veil.second);
    canvas_.clear(fold_.blended(kBackground));
    if (!fold_.hidesAll()) drawWorld(engine);  // an opaque veil hides the world whole
    drawUi(engine);
    fold_ = ColorFold();
    if (engine.input().screenIsPortrait()) drawTurnNotice();
    if (text_) text_->endFrame();
    pictures_.endFrame();
}

void Drawer::drawWorld(platform::Engine& engine) {
    const platform::QualityPreset& quality = engine.quality().current();
    platform::Scene& scene = engine.activeScene();
    const platform::FollowCamera* camera = platform::FollowCamera::main(scene);
    // A scene with no camera is viewed from the origin at size 5.
    const WorldView view(camera ? camera->viewCenter() : Vec2(0.0f), camera ? camera->orthographicSize : 5.0f,
                         canvas_.width(), canvas_.height());
    stars_.draw(glow_, view, quality.starDensity);
    // Sent at once, so that the stars stay behind the solid shapes; left in glow_ they would be
    // drawn after them.
    flush(glow_, Blend::Additive);

    const auto& renderers = scene.system<platform::ViewSystem>().renderers();
    order_.clear();
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        const platform::Renderer* r = renderers[i];
        if (!r || !r->isEnabledInScene()) continue;
        // Most sprites of a big level are off the screen: they need no place in the order.
        const auto* sprite = dynamic_cast<const platform::SpriteRenderer*>(r);
        if (sprite && !view.mayBeVisible(Vec2(sprite->drawnPosition()), reachOf(*sprite))) continue;
        order_.push_back({r->drawOrder, i});
    }
    // The index makes each pair unique, so equal draw orders keep the order of the renderer list
    // although std::sort itself is not stable.
    std::sort(order_.begin(), order_.end());  // by order, then creation: stable without allocating
    for (const auto& [drawOrder, index] : order_) {
        const platform::Renderer* r = renderers[index];
        if (const auto* sprite = dynamic_cast<const platform::SpriteRenderer*>(r)) {
            drawSprite(*sprite, view);
        } else if (const auto* particles = dynamic_cast<const platform::Particles*>(r)) {
            drawParticles(*particles, view, quality);
        } else if (const auto* trail = dynamic_cast<const platform::Trail*>(r)) {
            drawTrail(*trail, view, quality);
        }
    }
    flushWorld();
}

// Sends the gathered world in a fixed order: solid shapes, discs, strip glow, dot glow. This is
// not the order in which things were added, so callers flush beforehand where the difference would
// show. The pending areas describe what is still gathered and are emptied along with the meshes.
void Drawer::flushWorld() {
    flush(solid_, Blend::Alpha);
    flush(discs_, Blend::Alpha, dots_.disc(), dots_.discPixels());
    flush(glow_, Blend::Additive);
    flush(discGlow_, Blend::Additive, dots_.glow(), dots_.glowPixels());
    pendingDiscs_.clear();
    pendingGlow_.clear();
}

void Drawer::flushWorldBeforeSolid(Vec2 min, Vec2 max) {
    // Solid shapes need no such test against each other, because within one mesh they are drawn in
    // the order they were added.
    if (pendingDiscs_.meets(min, max) || pendingGlow_.meets(min, max)) flushWorld();
}

void Drawer::drawSprite(const platform::SpriteRenderer& sprite, const WorldView& view) {
    const SceneObject& object = sprite.object();
    const Vec2 position(sprite.drawnPosition());
    const Vec2 size = sprite.size * Vec2(object.worldScale());
    const Placement placed = view.place(position, turnDegrees(sprite.drawnRotation()), size);
    // Half the size of the upright box around the turned sprite. Sides of (0, -40) and (-20, 0), a
    // 40 by 20 sprite turned by 90 degrees, give (10, 20).
    const Vec2 half = 0.5f * (glm::abs(placed.xAxis) + glm::abs(placed.yAxis));
    // Glow and particles drawn before this sprite must stay under it.
    flushWorldBeforeSolid(placed.origin - half, placed.origin + half);
    appendShape(solid_, shapeNamed(sprite.shape), placed, sprite.color);
}

void Drawer::drawParticles(const platform::Particles& system, const WorldView& view,
                           const platform::QualityPreset& quality) {
    const auto particles = system.particles();
    if (particles.empty()) return;
    // Where the system's particles and their glow lie on the screen.
    const float ppu = view.pixelsPerUnit();
    Vec2 min(std::numeric_limits<float>::max()), max(std::numeric_limits<float>::lowest());
    for (const platform::Particle& p : particles) {
        const Vec2 at = view.toScreen(p.position);
        // 1.5 times the size is the radius of a particle's glow, the farthest it draws from its
        // centre; the dot itself reaches 0.5.
        min = glm::min(min, at - Vec2(1.5f * p.size * ppu));
        max = glm::max(max, at + Vec2(1.5f * p.size * ppu));
    }
    // Round particles are dots, drawn after the solid shapes gathered so far; others are shapes.
    // Either way the glow and dots gathered before stay under them. Within the system, the glow of
    // every particle goes over the particles, as it always has.
    const bool round = system.shape == "circle";
    // Dots go out after solid shapes and keep their order among themselves, so just earlier glow
    // can wrongly cover them. Other shapes join solid_, the first mesh sent, and could end up
    // under earlier dots as well as earlier glow.
    if (round ? pendingGlow_.meets(min, max) : pendingDiscs_.meets(min, max) || pendingGlow_.meets(min, max))
        flushWorld();
    if (round) pendingDiscs_.add(min, max);
    if (quality.glow) pendingGlow_.add(min, max);
    const Shape& shape = shapeNamed(system.shape);
    // Lower presets draw an even share of the particles, spread over the whole system.
    const float share = std::clamp(quality.particleScale, 0.0f, 1.0f);
    float due = 0.0f;
    for (const platform::Particle& p : particles) {
        // The share adds up until it makes a whole particle. At 0.25 the fourth, eighth and
        // twelfth are drawn, at 1 all of them, at 0 none.
        due += share;
        if (due < 1.0f) continue;
        due -= 1.0f;
        // Tested after the share is counted, so that moving the camera does not change which
        // particles are picked.
        if (!view.mayBeVisible(p.position, p.size)) continue;
        const Color c = system.colorOf(p);
        const Vec2 at = view.toScreen(p.position);
        if (round)
            Dots::add(discs_, at, 0.5f * p.size * ppu, c);
        else
            appendShape(solid_, shape, view.place(p.position, 0.0f, Vec2(p.size)), c);
        // The glow is three times as wide as the particle and has 0.45 of its alpha.
        if (quality.glow) Dots::add(discGlow_, at, p.size * 1.5f * ppu, withAlpha(c, 0.45f));
    }
}

void Drawer::drawTrail(const platform::Trail& trail, const WorldView& view,
                       const platform::QualityPreset& quality) {
    if (!quality.trails) return;
    const auto points = trail.points();
    if (points.empty()) return;
    trailPoints_.clear();
    trailWidths_.clear();
    trailColors_.clear();
    // From the object (the head, colour at 0) back to the oldest point (colour at 1).
    const Vec2 head(trail.drawnPosition());
    trailPoints_.push_back(view.toScreen(head));
    // Points are stored oldest first, so they are read backwards. The index is unsigned, hence the
    // test before the decrement.
    for (std::size_t i = points.size(); i-- > 0;) trailPoints_.push_back(view.toScreen(points[i].position));
    const float widthPixels = trail.width * view.pixelsPerUnit();
    const Vec2 reach(1.25f * widthPixels);  // half the glow's width
    Vec2 min = trailPoints_.front(), max = trailPoints_.front();
    for (const Vec2& p : trailPoints_) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    min -= reach;
    max += reach;
    // Leaves before anything is flushed or added, so a trail off the screen breaks no batch.
    if (max.x < 0.0f || max.y < 0.0f || min.x > static_cast<float>(canvas_.width()) ||
        min.y > static_cast<float>(canvas_.height()))
        return;  // off the screen
    const std::size_t n = trailPoints_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        // A 20 pixel trail is 20 wide at the head, 13 halfway and 6 at the tail.
        trailWidths_.push_back(widthPixels * (1.0f - 0.7f * t));  // tapers towards the tail
        trailColors_.push_back(trail.colorGradient.evaluate(t));
    }
    // Flushes before adding this trail's own glow area below; the other way round the trail would
    // meet itself and flush each time.
    flushWorldBeforeSolid(min, max);
    solid_.addStrip(trailPoints_, trailWidths_, trailColors_);
    if (quality.glow) {
        pendingGlow_.add(min, max);
        // The lists are widened and faded in place for the glow, which is fine once the solid
        // strip has been added from them.
        for (float& w : trailWidths_) w *= 2.5f;
        for (Color& c : trailColors_) c.a *= 0.35f;
        glow_.addStrip(trailPoints_, trailWidths_, trailColors_);
    }
}

void Drawer::drawUi(platform::Engine& engine) {
    const UiSystem& ui = engine.activeScene().system<platform::UiSystem>();
    std::size_t nextVeil = 0;
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        // One cursor is enough because veils_ is sorted by element index.
        if (nextVeil < veils_.size() && veils_[nextVeil].first == i) {
            // The veil itself is drawn into everything beneath it; what follows is not under it.
            flush(solid_, Blend::Alpha);
            // Set after the flush above, so that elements beneath this veil keep its fold and
            // later ones get just the veils still to come.
            fold_ = foldAfter(i);
            ++nextVeil;
            continue;
        }
        // Elements under an opaque veil would not show, so they are skipped.
        if (!fold_.hidesAll()) drawElement(ui, *elements_[i]);
    }
    // Drawn last and after the final veil, so the ring lies over all elements and is not dimmed.
    if (const platform::UiControl* focused = ui.focusedControl()) drawFocus(ui, *focused);
    flush(solid_, Blend::Alpha);
}

void Drawer::drawFocus(const UiSystem& ui, const platform::UiControl& control) {
    // The control's object must have a UiRect, since the result is used without a test.
    const Rect box = ui.screenRect(*control.object().findComponent<platform::UiRect>());
    // The gap and the width have a floor in pixels, so the ring stays visible on small screens: at
    // scale 0.3 the gap would be 3 and becomes 4.
    const float gap = std::max(4.0f, 10.0f * ui.scale());
    const float width = std::max(2.0f, 6.0f * ui.scale());
    const Vec2 min = box.min - Vec2(gap), max = box.max() + Vec2(gap);
    const Color ring{1.0f, 0.85f, 0.3f, 0.95f};
    solid_.addRect(min, {max.x, min.y + width}, ring);
    solid_.addRect({min.x, max.y - width}, max, ring);
    // The side bars fit between the top and bottom ones. The colour is slightly translucent, so
    // overlapping corners would show as brighter squares.
    solid_.addRect({min.x, min.y + width}, {min.x + width, max.y - width}, ring);
    solid_.addRect({max.x - width, min.y + width}, {max.x, max.y - width}, ring);
}

void Drawer::drawElement(const UiSystem& ui, SceneObject& object) {
    const auto* area = object.findComponent<platform::UiRect>();
    if (!area) return;
    const float alpha = platform::groupAlpha(object);
    if (alpha <= 0.0f) return;
    const Rect box = ui.screenRect(*area);

    if (const auto* image = object.findComponent<platform::Image>(); image && image->enabled()) {
        const Rect drawn = area->reachesScreenEdges ? ui.drawnScreenRect(*area) : box;
        const Color c = withAlpha(controlTint(object, image->color), alpha);
        const Shape& shape = !image->picture.empty()                        ? shapeNamed(image->picture)
                             : image->shape == platform::ImageShape::Circle ? shapeNamed("circle")
                                                                            : shapeNamed("square");
        const float turn = image->picture.empty() ? 0.0f : turnDegrees(object.localRotation);
        // A cached picture is copied upright, so a turned one is drawn as a mesh, as is one that
        // copyPicture declines.
        if (std::abs(turn) > 0.01f || !copyPicture(shape, drawn, c))
            appendShape(solid_, shape, placeInRect(drawn, turn), c);
    } else if (const auto* toggle = object.findComponent<platform::Toggle>(); toggle && toggle->enabled()) {
        // A toggle with no picture of its own is drawn as a switch.
        const Color track =
            withAlpha(toggle->isOn() ? Color{0.2f, 0.75f, 0.4f, 1.0f} : Color{0.35f, 0.35f, 0.4f, 1.0f},
                      alpha * (toggle->isInteractable() ? 1.0f : 0.5f));
        // A radius of half the height makes both ends round. In a 100 by 40 box the knob has
        // radius 16 and sits 20 from the left when off and 80 when on, leaving a rim of 4.
        solid_.addRoundedRect(box.min, box.max(), box.size.y * 0.5f, track);
        const float r = box.size.y * 0.4f;
        const float x = toggle->isOn() ? box.max().x - box.size.y * 0.5f : box.min.x + box.size.y * 0.5f;
        solid_.addCircle({x, box.center().y}, r, withAlpha(Color::white(), alpha));
    }

    if (const auto* stick = object.findComponent<platform::Joystick>(); stick && stick->enabled()) {
        if (!stick->handle) {  // no knob object of its own: draw one at the direction
            const float radius = 0.5f * std::min(box.size.x, box.size.y);
            // The stick's vertical is positive upwards and is negated for the screen. With a
            // direction of length 1 the centre lies 0.6 of the radius out and the knob adds 0.4,
            // so it just touches the edge.
            const Vec2 knob = box.center() + Vec2(stick->horizontal(), -stick->vertical()) * radius * 0.6f;
            solid_.addCircle(knob, radius * 0.4f, withAlpha({1.0f, 1.0f, 1.0f, 0.8f}, alpha));
        }
    }

    if (const auto* label = object.findComponent<platform::Text>(); label && label->enabled() && text_)
        drawText(ui, object, box, alpha);
}

// Draws a shape from the picture cache. True means nothing is left to do, also when the colour is
// fully transparent; false tells the caller to add the shape to solid_ instead.
bool Drawer::copyPicture(const Shape& shape, const Rect& box, const Color& color) {
    if (color.a <= 0.0f) return true;
    // An opaque plain panel (the dialogue's bars) is filled in one pass, cheaper than any copy.
    if (color.a >= 1.0f && shape.name == "square") return false;
    // Fading and veils come in steps too fine to see, so that a fade makes a few textures, not one a frame.
    const auto step = [](float v) { return std::round(v * 64.0f) / 64.0f; };
    const Color tint{color.r, color.g, color.b, step(color.a)};
    ColorFold fold;
    // The fold goes into the cached picture itself, because the copy below bypasses flush, which
    // would otherwise apply it.
    fold.scale = glm::round(fold_.scale * 64.0f) / 64.0f;
    fold.add = glm::round(fold_.add * 64.0f) / 64.0f;
    // Whole pixels, so that the picture is made at exactly the size it is shown and is not
    // resampled.
    const SDL_FRect target{std::round(box.min.x), std::round(box.min.y), std::round(box.size.x),
                           std::round(box.size.y)};
    const PictureCache::Picture* picture =
        pictures_.get(shape, static_cast<int>(target.w), static_cast<int>(target.h), tint, fold);
    if (!picture) return false;
    flush(solid_, Blend::Alpha);  // over what came before it
    if (picture->pixels)
        canvas_.blendPixels(*picture->pixels, static_cast<int>(target.x), static_cast<int>(target.y));
    else
        SDL_RenderCopyF(canvas_.renderer(), picture->texture, nullptr, &target);
    return true;
}

void Drawer::drawTurnNotice() {
    // Over everything, on the whole screen: a phone on its side and two lines, sized by the
    // screen's width so that they read the same on any phone.
    const Vec2 screen(static_cast<float>(canvas_.width()), static_cast<float>(canvas_.height()));
    // One unit is a hundredth of the width: on a screen 400 pixels wide it is 4, and the phone, 48
    // by 24 units, is 192 by 96.
    const float unit = screen.x / 100.0f;
    const Color ink{0.5f, 0.89f, 1.0f, 1.0f};
    solid_.addRect(Vec2(0.0f), screen, {0.02f, 0.03f, 0.08f, 0.97f});
    const Vec2 middle(screen.x * 0.5f, screen.y * 0.4f);
    const Vec2 half(24.0f * unit, 12.0f * unit);
    solid_.addRoundedRect(middle - half, middle + half, 4.0f * unit, ink);
    // Inset by 2 units over the first rectangle, which leaves that one showing as the phone's
    // frame.
    solid_.addRoundedRect(middle - half + Vec2(2.0f * unit), middle + half - Vec2(2.0f * unit), 2.5f * unit,
                          {0.05f, 0.08f, 0.18f, 1.0f});
    solid_.addCircle(middle + Vec2(half.x - 5.0f * unit, 0.0f), 1.2f * unit, ink);
    // The text below goes straight to the canvas, so the backdrop and the phone have to be there
    // first.
    flush(solid_, Blend::Alpha);
    if (!text_) return;
    float y = middle.y + half.y + 10.0f * unit;
    for (const auto& [line, size, color] :
         {std::tuple{"TURN YOUR PHONE", 8.0f, Color{0.91f, 0.96f, 1.0f, 1.0f}},
          std::tuple{"Quorvane plays sideways", 5.0f, Color{0.62f, 0.76f, 0.91f, 1.0f}}}) {
        const int pixels = std::max(1, static_cast<int>(std::lround(size * unit)));
        const TextCache::Entry* entry = text_->get(line, pixels, static_cast<int>(screen.x * 0.9f));
        // A line that cannot be made takes no space, and the next one moves up into its place.
        if (!entry) continue;
        drawTextTexture(*entry,
                        Vec2(std::round(middle.x - static_cast<float>(entry->width) * 0.5f), std::round(y)),
                        color);
        y += static_cast<float>(entry->height) + 3.0f * unit;
    }
}

// Draws a text texture at its own size with its top left corner at `at`. It does not go through
// flush, so it folds the veils into the colour itself, and callers must flush solid_ first for the
// text to lie on top.
void Drawer::drawTextTexture(const TextCache::Entry& entry, Vec2 at, const Color& color) {
    const float w = static_cast<float>(entry.width), h = static_cast<float>(entry.height);
    label_.clear();
    MeshVertex v = vertexAt(at, fold_.blended(color));
    for (const Vec2 corner : {Vec2(0.0f, 0.0f), Vec2(1.0f, 0.0f), Vec2(1.0f, 1.0f), Vec2(0.0f, 1.0f)}) {
        v.position = at + corner * Vec2(w, h);
        v.uv = corner;
        label_.vertices.push_back(v);
    }
    label_.indices.insert(label_.indices.end(), {0, 1, 2, 0, 2, 3});
    canvas_.drawMesh(label_, Blend::Alpha, entry.texture, entry.pixels);
}

void Drawer::drawText(const UiSystem& ui, SceneObject& object, const Rect& box, float alpha) {
    // The caller has checked that the object has a Text and that text_ is set.
    const auto& label = *object.findComponent<platform::Text>();
    const Color c = withAlpha(label.color, alpha);
    if (label.text.empty() || c.a <= 0.0f) return;
    const int pixels =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(label.fontSize) * ui.scale())));
    // The box's width is the limit given for the text, at least one pixel even for an empty box.
    const TextCache::Entry* entry = text_->get(label.text, pixels, std::max(1, static_cast<int>(box.size.x)));
    if (!entry) return;
    flush(solid_, Blend::Alpha);  // text goes over what came before it

    const float w = static_cast<float>(entry->width), h = static_cast<float>(entry->height);
    // Alignments are numbered row by row, three to a row: 5 gives column 2 and row 1, right and
    // middle.
    const int column = static_cast<int>(label.alignment) % 3;  // left, centre, right
    const int row = static_cast<int>(label.alignment) / 3;     // top, middle, bottom
    const float x = column == 0 ? box.min.x : column == 1 ? box.center().x - w * 0.5f : box.max().x - w;
    const float y = row == 0 ? box.min.y : row == 1 ? box.center().y - h * 0.5f : box.max().y - h;
    // Rounded because centring can land on half a pixel, which would blur the letters.
    drawTextTexture(*entry, Vec2(std::round(x), std::round(y)), c);
}

}  // namespace app
