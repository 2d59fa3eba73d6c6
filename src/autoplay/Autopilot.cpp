#include "autoplay/Autopilot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiRect.h"
#include "platform/view/FollowCamera.h"
#include "platform/view/Rendering.h"

namespace app {

using platform::InputAction;
using platform::Vec2;

namespace {

constexpr float kShotSpeed = 40.0f;                // how fast shots are seen to fly, units per second
constexpr int kPatienceFrames = 1800;              // a menu screen with nothing to press is left after 30 s
constexpr int kLongestLevelFrames = 20 * 60 * 60;  // a level still going after 20 minutes is replayed
constexpr int kEndScreenFrames = 600;              // 10 s on the screen after the last level
constexpr int kMostShopTaps = 16;  // a shop visit ends after this many taps, whatever it shows

float angleDegrees(Vec2 a, Vec2 b) {
    const float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f) return 0.0f;
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)));
}

Vec2 unit(Vec2 v) {
    const float l = glm::length(v);
    return l > 1e-6f ? v / l : Vec2(0.0f);
}

Vec2 perpendicular(Vec2 v) {
    return {-v.y, v.x};
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix);
}

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

/// The label a button shows: the first text on it or inside it.
std::string labelOf(const platform::SceneObject& object) {
    if (auto* text = object.findComponent<platform::Text>()) return text->text;
    if (auto* text = object.findInChildren<platform::Text>()) return text->text;
    return {};
}

const Vec2* nearest(const std::vector<Vec2>& points, Vec2 to, float within) {
    const Vec2* best = nullptr;
    float bestDistance = within;
    for (const Vec2& p : points) {
        const float d = glm::distance(p, to);
        if (d < bestDistance) {
            bestDistance = d;
            best = &p;
        }
    }
    return best;
}

}  // namespace

void Autopilot::World::clear() {
    const World blank;  // its lists are empty: no heap call
    hasShip = blank.hasShip;
    ship = blank.ship;
    for (std::vector<Seen>* list :
         {&enemies, &explosives, &rocks, &debris, &coins, &hearts, &powerUps, &shots})
        list->clear();
    viewHalf = blank.viewHalf;
    viewCenter = blank.viewCenter;
    hp = blank.hp;
    markers.clear();
    enemyVelocity.clear();
}

void Autopilot::World::makeRoom() {
    constexpr std::size_t kCrowd = 128;  // more of one kind than a screen of the game shows
    for (std::vector<Seen>* list : {&enemies, &explosives, &rocks, &debris, &coins, &hearts, &powerUps})
        list->reserve(kCrowd);
    shots.reserve(2 * kCrowd);  // a wave's volleys and the ship's own
    markers.reserve(kCrowd);
    enemyVelocity.reserve(kCrowd);
}

Autopilot::Autopilot() {
    world_.makeRoom();
    seen_.makeRoom();
    for (std::vector<Vec2>* list : {&lastEnemies_, &enemyVelocity_, &velocity_}) list->reserve(128);
    elements_.reserve(256);
    taps_.reserve(32);
    activity_.reserve(64);
}

void Autopilot::beforeFrame(platform::Engine& engine) {
    ++frame_;
    platform::Input& input = engine.input();
    // A tap lasts one frame: the finger lifts on the frame after it went down.
    if (fingerDown_) {
        input.pointerUp(kFinger, fingerAt_);
        fingerDown_ = false;
    }
    if (dashHeld_) {
        input.actionUp(InputAction::Dash);
        dashHeld_ = false;
    }
    if (backHeld_) {
        input.actionUp(InputAction::Back);
        backHeld_ = false;
    }
    if (engine.activeSceneName() != sceneName_) {
        sceneName_ = engine.activeSceneName();
        framesInScene_ = 0;
        framesSinceTap_ = 0;
        lastEnemies_.clear();
        shopVisited_ = false;
        steppedBack_ = false;
    }
    ++framesInScene_;
    look(engine);
    perceive(engine);
    // A ship drawn on a screen without the HUD's hit points is a picture (the title's), not the
    // player's ship in a level.
    if (world_.hasShip && readNumber(engine, "HP: ") < 0) world_.hasShip = false;
    if (world_.hasShip) {
        fly(engine);
    } else {
        releaseStick(input);
        setFire(input, false);
    }
    useMenus(engine);
    if (std::getenv("QUORVANE_TRACE") && frame_ % 60 == 0)
        std::fprintf(stderr, "[%u] %s ship %d (%.1f, %.1f) enemies %zu markers %zu\n", frame_,
                     activity_.c_str(), world_.hasShip, world_.ship.position.x, world_.ship.position.y,
                     world_.enemies.size(), seen_.markers.size());
}

void Autopilot::look(platform::Engine& engine) {
    World& seen = seen_;  // filled afresh, then copied into what the pilot acts on
    seen.clear();
    platform::Scene& scene = engine.activeScene();
    const platform::FollowCamera* camera = platform::FollowCamera::main(scene);
    if (!camera) {
        world_ = seen;
        return;
    }
    const platform::Input& input = engine.input();
    const float aspect = static_cast<float>(input.screenWidth()) / static_cast<float>(input.screenHeight());
    const float half = camera->orthographicSize > 0.0f ? camera->orthographicSize : 5.0f;
    seen.viewHalf = Vec2(half * aspect, half);
    seen.viewCenter = camera->viewCenter();
    for (const platform::Renderer* r : scene.system<platform::ViewSystem>().renderers()) {
        const auto* sprite = dynamic_cast<const platform::SpriteRenderer*>(r);
        if (!sprite || !sprite->isEnabledInScene()) continue;
        const platform::SceneObject& object = sprite->object();
        const Vec2 position(object.position());
        const Vec2 offset = glm::abs(position - seen.viewCenter);
        if (offset.x > seen.viewHalf.x + 0.5f || offset.y > seen.viewHalf.y + 0.5f)
            continue;  // not on screen
        const platform::Vec3 up = object.up();
        Seen s{position, unit(Vec2(up.x, up.y)), std::max(sprite->size.x, sprite->size.y)};
        const std::string& shape = sprite->shape;
        if (startsWith(shape, "ship")) {
            seen.hasShip = true;
            seen.ship = s;
        } else if (startsWith(shape, "enemy")) {
            seen.enemies.push_back(s);
        } else if (shape == "block.boom") {
            seen.explosives.push_back(s);
        } else if (shape == "rock") {
            seen.rocks.push_back(s);
        } else if (shape == "block.debris") {
            seen.debris.push_back(s);
        } else if (shape == "coin") {
            seen.coins.push_back(s);
        } else if (shape == "block.heart") {
            seen.hearts.push_back(s);
        } else if (startsWith(shape, "block.")) {
            seen.powerUps.push_back(s);
        } else if (shape == "bullet") {
            seen.shots.push_back(s);
        }
    }
    // How the enemies move, smoothed over a few frames (a frame may hold no physics step or
    // two), for leading the shots.
    const float frameSeconds = std::max(engine.time().frameSeconds, 1.0f / 240.0f);
    std::vector<Vec2>& velocity = velocity_;
    velocity.assign(seen.enemies.size(), Vec2(0.0f));
    for (std::size_t i = 0; i < seen.enemies.size(); ++i)
        if (const Vec2* before = nearest(lastEnemies_, seen.enemies[i].position, 0.6f)) {
            const auto was = static_cast<std::size_t>(before - lastEnemies_.data());
            const Vec2 moved = (seen.enemies[i].position - *before) / frameSeconds;
            velocity[i] = was < enemyVelocity_.size() ? enemyVelocity_[was] * 0.85f + moved * 0.15f : moved;
        }
    enemyVelocity_.swap(velocity);
    lastEnemies_.clear();
    for (const Seen& e : seen.enemies) lastEnemies_.push_back(e.position);
    seen.enemyVelocity = enemyVelocity_;
    seen.hp = readNumber(engine, "HP: ");
    markerDirections(engine, seen.markers);
    world_ = seen;  // a copy into storage of its own, which the human pilot rewrites
}

void Autopilot::fly(platform::Engine& engine) {
    platform::Input& input = engine.input();
    const Vec2 me = world_.ship.position;
    const Vec2 heading = world_.ship.heading;
    const int hp = world_.hp;
    if (std::getenv("QUORVANE_TRACE") && hp != lastHp_ && lastHp_ >= 0)
        std::fprintf(stderr, "  hit %d->%d while %s, %zu enemies seen, %zu shots\n", lastHp_, hp,
                     activity_.c_str(), world_.enemies.size(), world_.shots.size());
    lastHp_ = hp;

    // The enemy to hunt: the nearest one on the screen, aimed at where it will be.
    int target = -1;
    float targetDistance = 1e9f;
    for (std::size_t i = 0; i < world_.enemies.size(); ++i) {
        const float d = glm::distance(world_.enemies[i].position, me);
        if (d < targetDistance) {
            targetDistance = d;
            target = static_cast<int>(i);
        }
    }
    auto aimAt = [&](std::size_t i) {
        const Vec2 p = world_.enemies[i].position;
        return p + world_.enemyVelocity[i] * (glm::distance(p, me) / kShotSpeed);
    };

    Vec2 goal(0.0f);
    float throttle = 1.0f;
    bool wantDash = false;
    if (target >= 0) {
        const Vec2 aim = unit(aimAt(static_cast<std::size_t>(target)) - me);
        // Come in at an angle rather than straight down its guns, then turn in and fire. Touching
        // an enemy does no harm, so close in; but when it sits too close to line up on, fly
        // straight out at full speed (faster than any enemy) and turn back in from farther off.
        const float side = glm::dot(perpendicular(aim), heading) >= 0.0f ? 1.0f : -1.0f;
        const float off = angleDegrees(heading, aim);
        // An enemy whose nose points at the ship is about to fire: slide across its line of fire
        // at full speed (it turns slower than the ship) and come in from its flank instead.
        const Seen& enemy = world_.enemies[static_cast<std::size_t>(target)];
        const bool facesMe = angleDegrees(enemy.heading, me - enemy.position) < 22.0f;
        if (extendFrames_ == 0 && targetDistance < 5.0f && off > 50.0f) {
            extendFrames_ = 55;
            extendDirection_ = unit(heading - aim * 0.5f);
        }
        if (extendFrames_ > 0) {
            --extendFrames_;
            goal = extendDirection_;
            activity_ = "extending";
        } else if (flanks_ && facesMe && targetDistance < 16.0f && off > 10.0f) {
            goal = unit(perpendicular(aim) * side + aim * 0.25f);
            activity_ = "flanking";
        } else if (targetDistance > 13.0f) {
            goal = unit(aim + perpendicular(aim) * side * 0.45f);
            activity_ = "hunting";
        } else {
            goal = aim;
            // Full speed while turning in, slower only once lined up, to keep the shots on it.
            throttle = targetDistance > 6.0f ? 0.6f : 0.25f;
            activity_ = "attacking";
        }
    } else {
        const std::vector<Vec2>& markers = world_.markers;
        if (!markers.empty()) {
            goal = markers.front();
            activity_ = "following a marker";
        } else if (glm::length(me) > 18.0f) {
            goal = unit(-me);
            activity_ = "back to the field";
        } else {
            // Sweep the field in a slow circle until something shows up.
            const float a = static_cast<float>(frame_) * 0.004f;
            goal = Vec2(std::cos(a), std::sin(a));
            activity_ = "searching";
        }
    }

    // Pick-ups: a heart on the screen when hurt (before anything else when badly hurt), else
    // power-ups and coins on the way while no enemy is close.
    const Seen* pickup = nullptr;
    auto nearestOf = [&](const std::vector<Seen>& list, float within) {
        const Seen* best = nullptr;
        for (const Seen& s : list) {
            const float d = glm::distance(s.position, me);
            // Not one that lies by an explosive block: the way there would circle for ever.
            bool guarded = false;
            for (const Seen& e : world_.explosives)
                guarded = guarded || glm::distance(e.position, s.position) < 4.5f;
            if (d < within && !guarded) {
                within = d;
                best = &s;
            }
        }
        return best;
    };
    if (hp >= 0 && hp <= 70)
        pickup = nearestOf(world_.hearts, hp <= 40 ? 40.0f : (targetDistance < 6.0f ? 0.0f : 25.0f));
    if (!pickup && targetDistance > 10.0f) pickup = nearestOf(world_.powerUps, 12.0f);
    if (!pickup && targetDistance > 10.0f) pickup = nearestOf(world_.coins, 9.0f);
    if (pickup) {
        goal = unit(pickup->position - me);
        throttle = 1.0f;
        wantDash = false;
        activity_ = "picking up";
    }

    // Dangers push the heading away: explosive blocks ahead, enemies too close, shots on the way.
    Vec2 push(0.0f);
    for (const Seen& e : world_.explosives) {
        const Vec2 away = me - e.position;
        const float d = glm::length(away);
        if (d < 5.5f && glm::dot(heading, -away) > -0.3f * d) push += unit(away) * (5.5f - d) * 0.9f;
    }
    bool shotComing = false;
    for (const Seen& s : world_.shots) {
        const Vec2 toMe = me - s.position;
        const float along = glm::dot(toMe, s.heading);
        if (along <= 0.3f || along > 14.0f) continue;  // moving away, or still far
        const Vec2 miss = toMe - s.heading * along;
        const float by = glm::length(miss);
        if (by > 1.5f) continue;
        push += (by > 0.05f ? miss / by : perpendicular(s.heading)) * 2.5f;
        if (along < 5.0f && by < 0.9f) shotComing = true;
    }
    if (shotComing) wantDash = true;

    Vec2 steer = unit(goal + push);
    if (glm::length(steer) < 1e-3f) steer = heading;
    if (glm::length(push) > 0.8f) throttle = 1.0f;
    moveStick(input, steer * throttle);

    // Fire while an enemy sits in the guns' cone and no explosive block is about to take the shots.
    bool inCone = false;
    for (std::size_t i = 0; i < world_.enemies.size(); ++i) {
        const Vec2 to = aimAt(i) - me;
        const float d = glm::length(to);
        const float cone = std::max(6.0f, glm::degrees(std::atan2(0.8f, d)));
        if (d < 28.0f && angleDegrees(heading, to) < cone) inCone = true;
    }
    for (const Seen& e : world_.explosives) {
        const Vec2 to = e.position - me;
        if (glm::length(to) < 6.0f && angleDegrees(heading, to) < 20.0f) inCone = false;
    }
    setFire(input, inCone);

    if (wantDash) pressDash(input);
}

void Autopilot::markerDirections(platform::Engine& engine, std::vector<Vec2>& directions) const {
    directions.clear();
    platform::Scene& scene = engine.activeScene();
    const platform::UiSystem& ui = scene.system<platform::UiSystem>();
    std::vector<platform::SceneObject*>& elements = elements_;
    ui.drawOrder(elements);
    const Vec2 middle(static_cast<float>(engine.input().screenWidth()) * 0.5f,
                      static_cast<float>(engine.input().screenHeight()) * 0.5f);
    for (platform::SceneObject* object : elements) {
        const auto* image = object->findComponent<platform::Image>();
        if (!image || image->picture != "marker" || image->color.a <= 0.0f) continue;
        if (platform::groupAlpha(*object) <= 0.0f) continue;
        const Vec2 at = ui.screenCenter(*object);
        directions.push_back(unit(Vec2(at.x - middle.x, middle.y - at.y)));  // screen y runs down
    }
}

int Autopilot::readNumber(platform::Engine& engine, std::string_view prefix) const {
    std::vector<platform::SceneObject*>& elements = elements_;
    engine.activeScene().system<platform::UiSystem>().drawOrder(elements);
    for (platform::SceneObject* object : elements) {
        const auto* text = object->findComponent<platform::Text>();
        if (!text || !startsWith(text->text, prefix)) continue;
        try {
            return std::stoi(text->text.substr(prefix.size()));
        } catch (const std::exception&) {
            return -1;
        }
    }
    return -1;
}

const std::vector<Autopilot::Tap>& Autopilot::buttons(platform::Engine& engine) const {
    std::vector<Tap>& taps = taps_;
    taps.clear();
    platform::Scene& scene = engine.activeScene();
    const platform::UiSystem& ui = scene.system<platform::UiSystem>();
    std::vector<platform::SceneObject*>& elements = elements_;
    ui.drawOrder(elements);
    for (platform::SceneObject* object : elements) {
        const auto* button = object->findComponent<platform::Button>();
        if (!button || !button->isEnabledInScene()) continue;
        if (platform::groupAlpha(*object) < 0.5f) continue;  // fading or hidden: not there yet
        const Vec2 at = ui.screenCenter(*object);
        // Only what the screen shows, and pressable only where a press would reach this button.
        if (at.x < 0 || at.y < 0 || at.x > static_cast<float>(engine.input().screenWidth()) ||
            at.y > static_cast<float>(engine.input().screenHeight()))
            continue;
        const bool pressable = button->isInteractable() && ui.hitTest(ui.screenToCanvas(at)) == object;
        taps.push_back({upper(labelOf(*object)), at, pressable});
    }
    return taps;
}

const Autopilot::Tap* Autopilot::find(const std::vector<Tap>& taps, const std::string& label) {
    for (const Tap& t : taps)
        if (t.pressable && t.label == label) return &t;
    return nullptr;
}

int Autopilot::readCoinLabel(platform::Engine& engine) const {
    std::vector<platform::SceneObject*>& elements = elements_;
    engine.activeScene().system<platform::UiSystem>().drawOrder(elements);
    for (platform::SceneObject* object : elements) {
        const auto* text = object->findComponent<platform::Text>();
        if (!text || text->text.empty() || text->text.size() > 9 || text->alpha() <= 0.0f) continue;
        if (platform::groupAlpha(*object) <= 0.0f) continue;
        if (!std::all_of(text->text.begin(), text->text.end(),
                         [](unsigned char c) { return std::isdigit(c); }))
            continue;
        // The number beside the coin picture.
        const platform::SceneObject* parent = object->parent();
        if (!parent) continue;
        for (std::size_t k = 0; k < parent->childCount(); ++k) {
            const auto* icon = parent->child(k).findComponent<platform::Image>();
            if (icon && icon->picture == "coin") return std::stoi(text->text);
        }
    }
    return -1;
}

bool Autopilot::pageSliding(Vec2 buttonAt) {
    const bool moved = glm::distance(buttonAt, pageButtonAt_) > 0.5f;
    pageButtonAt_ = buttonAt;
    return moved;
}

bool Autopilot::wantsShop() const {
    return !shop_.gaveUp && shop_.looked && shop_.nextPrice >= 0 && coinsSeen_ >= shop_.nextPrice;
}

void Autopilot::press(platform::Engine& engine, const Tap& t, std::string what, int waitFrames) {
    // A replay loads the scene of the same name again: its clock starts again too.
    if (t.label == "REPLAY") framesInScene_ = 0;
    activity_ = what.empty() ? "tapping " + t.label : std::move(what);
    if (std::getenv("QUORVANE_TRACE"))
        std::fprintf(stderr, "[%u] %s: %s\n", frame_, sceneName_.c_str(), activity_.c_str());
    tap(engine.input(), t.at);
    waitFrames_ = waitFrames;
    framesSinceTap_ = 0;
}

void Autopilot::useMenus(platform::Engine& engine) {
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    if (framesInScene_ < 45) return;  // let the screen settle, as a person would look first
    const std::vector<Tap>& taps = buttons(engine);
    // A level's screens (the HUD's hit points show, under its panels too).
    if (readNumber(engine, "HP: ") >= 0) {
        framesSinceTap_ = 0;
        useLevelPanels(engine, taps);
        return;
    }
    // The screen after the last level ends the road: the pilot lingers on it as a player reads
    // it (a run without a frame limit ends here), and then starts again from its only button.
    if (flownHome_) {
        if (framesInScene_ < kEndScreenFrames) return;
        flownHome_ = false;
    }
    // A screen the pilot does not know what to do with: out the way it came.
    if (++framesSinceTap_ > kPatienceFrames) {
        if (const Tap* back = find(taps, "BACK")) {
            press(engine, *back, "tapping BACK: nothing to do here");
        } else {
            activity_ = "going back: nothing to do here";
            engine.input().actionDown(InputAction::Back);
            backHeld_ = true;
            framesSinceTap_ = 0;
        }
        return;
    }
    if (useShop(engine, taps) || useLevelSelection(engine, taps)) return;
    // A new player's way through the other screens, most wanted first: the story leads to the
    // level selection. Labels match whole.
    static const std::vector<std::string> kOnScreens = {"SKIP", "PLAY", "STORY", "START", "CONTINUE"};
    for (const std::string& label : kOnScreens)
        if (const Tap* t = find(taps, label)) {
            press(engine, *t);
            return;
        }
    // A screen with one thing to press (the title's "tap to start", a level page's play button
    // drawn as a picture): press it.
    std::vector<const Tap*> pressable, unlabelled;
    for (const Tap& t : taps) {
        if (!t.pressable) continue;
        pressable.push_back(&t);
        if (t.label.empty() || t.label == "PLAY") unlabelled.push_back(&t);
    }
    const Tap* only =
        pressable.size() == 1 ? pressable.front() : (unlabelled.size() == 1 ? unlabelled.front() : nullptr);
    if (only) {
        press(engine, *only, "tapping the only button", 60);
    }
}

void Autopilot::useLevelPanels(platform::Engine& engine, const std::vector<Tap>& taps) {
    if (const int coins = readNumber(engine, "COINS: "); coins >= 0) coinsSeen_ = coins;
    auto first = [&](std::initializer_list<const char*> labels) -> const Tap* {
        for (const char* label : labels)
            if (const Tap* t = find(taps, label)) return t;
        return nullptr;
    };
    // On the way to the shop: pause the level just begun and leave for the level selection.
    if (toShop_) {
        if (const Tap* t = first({"ALL LEVELS", "II"})) {
            press(engine, *t);
            return;
        }
    }
    // A level that has gone on far too long (a wave nobody can find): pause and play it again.
    if (framesInScene_ > kLongestLevelFrames) {
        if (const Tap* t = first({"REPLAY", "II"})) {
            press(engine, *t, "tapping " + t->label + ": the level went on too long");
            return;
        }
    }
    // With the next ship affordable: after a loss to the level selection rather than straight
    // back in; after a win on to the next level and out of it at once (the win panel has no way
    // to the level selection). The ship bought then flies the level.
    if (wantsShop()) {
        const Tap* replay = find(taps, "REPLAY");
        const Tap* allLevels = find(taps, "ALL LEVELS");
        const Tap* nextLevel = find(taps, "NEXT LEVEL");
        const Tap* way = nextLevel ? nextLevel : (replay ? allLevels : nullptr);
        if (way) {
            toShop_ = true;
            press(engine, *way, "tapping " + way->label + ", for the shop");
            return;
        }
    }
    // On through the panels of a level: the next level, home after the last, a lost level
    // again, the dialogue skipped.
    if (const Tap* t = first({"NEXT LEVEL", "FLY HOME", "REPLAY", "SKIP"})) {
        flownHome_ = t->label == "FLY HOME";
        press(engine, *t);
    }
}

bool Autopilot::useLevelSelection(platform::Engine& engine, const std::vector<Tap>& taps) {
    const Tap* shopButton = find(taps, "SHIP SHOP");
    if (!shopButton) return false;
    toShop_ = false;
    if (const int coins = readCoinLabel(engine); coins >= 0) coinsSeen_ = coins;
    // Into the shop the first time (to see what it sells), and whenever the balance covers the
    // next ship; once per visit of this screen, so that a shop it cannot buy from is no loop.
    if (!shopVisited_ && !shop_.gaveUp && (!shop_.looked || wantsShop())) {
        shopVisited_ = true;
        shopPage_ = 0;
        bestOwnedPage_ = -1;
        bestOwnedEquipped_ = false;
        actedOnPage_ = false;
        leavingShop_ = false;
        shopTaps_ = 0;
        press(engine, *shopButton);
        return true;
    }
    // The next level to play is the last unlocked one: page on while the page's button reads
    // "PLAY", back one from the first "LOCKED" page, and play.
    const Tap* play = find(taps, "PLAY");
    const Tap* locked = nullptr;
    for (const Tap& t : taps)
        if (t.label == "LOCKED") locked = &t;
    if ((play || locked) && pageSliding((play ? play : locked)->at)) return true;
    const Tap* next = find(taps, ">");
    const Tap* prev = find(taps, "<");
    if (play && (steppedBack_ || !next)) {
        press(engine, *play);
    } else if (play) {
        press(engine, *next, "paging on to the next level");
    } else if (locked && prev) {
        steppedBack_ = true;
        press(engine, *prev, "paging back to the last unlocked level");
    }
    return true;
}

bool Autopilot::useShop(platform::Engine& engine, const std::vector<Tap>& taps) {
    // The shop shows one ship page at a time, its button reading "BUY FOR " and the price,
    // "EQUIP" (bought) or "EQUIPPED".
    const Tap* button = nullptr;
    for (const Tap& t : taps)
        if (t.pressable && (startsWith(t.label, "BUY FOR ") || t.label == "EQUIP" || t.label == "EQUIPPED"))
            button = &t;
    const Tap* back = find(taps, "BACK");
    if (!button || !back) return false;
    if (pageSliding(button->at)) return true;
    shop_.looked = true;
    const int coins = readCoinLabel(engine);
    if (coins >= 0) coinsSeen_ = coins;
    const Tap* next = find(taps, ">");
    const Tap* prev = find(taps, "<");
    auto leave = [&](const std::string& why) {
        leavingShop_ = true;
        // The best ship it owns is the one to fly: back to its page first to equip it.
        if (bestOwnedPage_ >= 0 && !bestOwnedEquipped_ && shopPage_ > bestOwnedPage_ && prev) {
            --shopPage_;
            actedOnPage_ = false;
            press(engine, *prev, "paging back to equip");
            return;
        }
        press(engine, *back, "tapping BACK: " + why);
    };
    if (++shopTaps_ > kMostShopTaps) {
        bestOwnedPage_ = -1;  // no more paging
        leave("too long in the shop");
        return true;
    }
    if (leavingShop_) {
        if (shopPage_ == bestOwnedPage_ && button->label == "EQUIP" && !actedOnPage_) {
            actedOnPage_ = true;
            press(engine, *button);
        } else {
            bestOwnedEquipped_ = true;
            leave("done shopping");
        }
        return true;
    }
    if (startsWith(button->label, "BUY FOR ")) {
        int price = -1;
        try {
            price = std::stoi(button->label.substr(std::string_view("BUY FOR ").size()));
        } catch (const std::exception&) {
        }
        if (price < 0) {
            leave("a price it cannot read");
        } else if (actedOnPage_) {
            shop_.gaveUp = true;  // pressed with the coins there, and it did not sell
            leave("the purchase did not go through");
        } else if (coins >= price) {
            shop_.nextPrice = price;
            actedOnPage_ = true;
            press(engine, *button);
        } else {
            shop_.nextPrice = price;
            leave("not enough coins");
        }
        return true;
    }
    // A ship it owns (just bought, or from before): remember it, and look at the next page.
    bestOwnedPage_ = shopPage_;
    bestOwnedEquipped_ = button->label == "EQUIPPED";
    if (next) {
        ++shopPage_;
        actedOnPage_ = false;
        press(engine, *next, "paging on in the shop");
    } else {
        shop_.nextPrice = -1;  // every ship is bought
        leave("every ship bought");
    }
    return true;
}

void Autopilot::tap(platform::Input& input, Vec2 at) {
    input.pointerDown(kFinger, at);
    fingerDown_ = true;
    fingerAt_ = at;
}

void Autopilot::setFire(platform::Input& input, bool held) {
    if (held == firing_) return;
    firing_ = held;
    if (held)
        input.actionDown(InputAction::Fire);
    else
        input.actionUp(InputAction::Fire);
}

void Autopilot::releaseStick(platform::Input& input) {
    moveStick(input, Vec2(0.0f));
}

void Autopilot::moveStick(platform::Input& input, Vec2 stick) {
    input.setJoystickSource(platform::JoystickSource::Gamepad, stick);
}

void Autopilot::pressDash(platform::Input& input) {
    input.actionDown(InputAction::Dash);
    dashHeld_ = true;
}

}  // namespace app
