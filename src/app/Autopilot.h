#pragma once
// A pilot that plays the game through the input a person has: it looks at what is drawn (the
// world's sprites inside the camera's view, the UI's labels, buttons and edge markers) and, before
// each frame, moves the gamepad stick, holds fire, dashes, and taps buttons. It never calls the
// game's code nor reads state that the screen does not show.
//
// In a level it hunts the nearest enemy and keeps it in the guns' cone, rams it with a dash when
// it is close and straight ahead, steers clear of explosive blocks and of enemies it cannot ram,
// dodges shots that head for it, and picks up coins and power-ups (hearts when hurt). With no
// enemy in sight it follows the markers at the screen's edge, or flies back to the field's centre.
// Outside a level it goes the way a new player would: it taps through the intro and the title,
// plays the next level that is not won yet, replays a lost level, buys the next ship it can
// afford, and goes on to the end.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/Math.h"

namespace platform {
class Engine;
class Scene;
}  // namespace platform

namespace app {

class Autopilot {
  public:
    /// Pointer id of the autopilot's finger (above any real finger a test or phone would use).
    static constexpr int kFinger = 9;

    /// Reads what `engine` draws and sets its input for the next frame. Call before each frame.
    void beforeFrame(platform::Engine& engine);

    /// What the pilot is doing, for a log line (e.g. "hunting", "tapping PLAY").
    const std::string& activity() const { return activity_; }

  private:
    struct Seen {
        platform::Vec2 position{0.0f};
        platform::Vec2 heading{0.0f, 1.0f};
        float size = 1.0f;
    };
    struct World {
        bool hasShip = false;
        Seen ship;
        std::vector<Seen> enemies, explosives, rocks, debris, coins, hearts, powerUps, shots;
        platform::Vec2 viewHalf{16.0f, 9.0f};
        platform::Vec2 viewCenter{0.0f};
    };
    struct Tap {
        std::string label;
        platform::Vec2 at{0.0f};
    };

    void look(platform::Engine& engine);
    void fly(platform::Engine& engine);
    void useMenus(platform::Engine& engine);
    /// Screen directions of the edge markers that point at enemies off the screen.
    std::vector<platform::Vec2> markerDirections(platform::Engine& engine) const;
    /// A number shown after `prefix` on a label ("HP: 70"), or -1.
    int readNumber(platform::Engine& engine, const std::string& prefix) const;
    std::vector<Tap> buttons(platform::Engine& engine) const;
    void tap(platform::Input& input, platform::Vec2 at);
    void setFire(platform::Input& input, bool held);
    void releaseStick(platform::Input& input);

    World world_;
    std::vector<platform::Vec2> lastEnemies_;
    std::vector<platform::Vec2> enemyVelocity_;
    bool firing_ = false;
    bool dashHeld_ = false;
    bool fingerDown_ = false;
    platform::Vec2 fingerAt_{0.0f};
    int waitFrames_ = 0;
    int framesInScene_ = 0;
    std::string sceneName_;
    std::string lastTapped_;
    int sameTapCount_ = 0;
    std::uint32_t frame_ = 0;
    int extendFrames_ = 0;
    int lastHp_ = -1;
    platform::Vec2 extendDirection_{0.0f, 1.0f};
    std::string activity_;
};

}  // namespace app
