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
// plays the next level that is not won yet (paging the level selection to the last playable
// page), replays a lost level, and goes on to the end.
//
// The shop: the first time it reaches the level selection it looks in the shop, as a new player
// does, and remembers the price of the first ship it has not bought ("BUY FOR N"). From then on it
// knows from the coins shown (the HUD's "COINS: ", the coin labels of the level selection and the
// shop) when it can afford that ship. Then, after a win, it takes NEXT LEVEL, pauses at once and
// goes to ALL LEVELS (the win panel has no way to the level selection), and after a loss it takes
// ALL LEVELS instead of REPLAY; in the shop it buys the ship (buying equips it), equips any better
// ship it owns, and goes back to play. A purchase that does not go through ends its shopping for
// good, and it looks in the shop at most once per visit of the level selection, so it never
// loops. A menu screen where it finds nothing to press is left through BACK (or the back action)
// after 30 seconds, and a level that has gone on for 20 minutes is paused and replayed. On the
// screen after the last level it lingers ten seconds, then starts the road again from there.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Math.h"

namespace platform {
class Engine;
class Scene;
class SceneObject;
}  // namespace platform

namespace app {

class Autopilot {
  public:
    /// Pointer id of the autopilot's finger (above any real finger a test or phone would use).
    static constexpr int kFinger = 9;

    Autopilot();
    virtual ~Autopilot() = default;

    /// Reads what `engine` draws and sets its input for the next frame. Call before each frame.
    virtual void beforeFrame(platform::Engine& engine);

    /// What the pilot is doing, for a log line (e.g. "hunting", "tapping PLAY").
    const std::string& activity() const { return activity_; }

  protected:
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
        int hp = -1;                                ///< the HUD's hit points; -1 when not shown
        std::vector<platform::Vec2> markers;        ///< screen directions of the edge markers
        std::vector<platform::Vec2> enemyVelocity;  ///< of each of `enemies`, units per second

        /// What an empty screen shows, the lists keeping their storage.
        void clear();
        /// Room in every list for a crowded screen, so that reading one needs no heap call.
        void makeRoom();
    };
    struct Tap {
        std::string label;
        platform::Vec2 at{0.0f};
        bool pressable = true;
    };
    /// What the pilot remembers of the shop, as a player would.
    struct ShopMemory {
        bool looked = false;  ///< has been in the shop
        int nextPrice = -1;   ///< the price of the first ship not bought; -1: none left, or not seen
        bool gaveUp = false;  ///< a purchase it could afford did not go through
    };

    void look(platform::Engine& engine);
    void fly(platform::Engine& engine);
    void useMenus(platform::Engine& engine);
    /// The level selection's screen: to the shop when it is time, else to the page of the next
    /// level to play and its play button. False when this is not that screen.
    bool useLevelSelection(platform::Engine& engine, const std::vector<Tap>& taps);
    /// The shop's screen: buy, equip, page on, or leave. False when this is not that screen.
    bool useShop(platform::Engine& engine, const std::vector<Tap>& taps);
    /// True while a page strip still slides: the page's button is not where it was when last
    /// looked at (each page has its button in the same place). A fast display shows more frames
    /// of a slide than the pilot waits after a tap.
    bool pageSliding(platform::Vec2 buttonAt);
    /// True when the pilot knows it can afford the next ship and has not given up on buying.
    bool wantsShop() const;
    /// Presses `t` and waits for the screen to answer; `what` is the activity to show (else
    /// "tapping" and the label).
    void press(platform::Engine& engine, const Tap& t, std::string what = {}, int waitFrames = 40);
    /// A pressable button with exactly this label, or nullptr.
    static const Tap* find(const std::vector<Tap>& taps, const std::string& label);
    /// In a level: the panels' buttons, and the way out to the shop.
    void useLevelPanels(platform::Engine& engine, const std::vector<Tap>& taps);
    /// The balance drawn beside a coin picture (the menus' coin labels), or -1.
    int readCoinLabel(platform::Engine& engine) const;
    /// Screen directions of the edge markers that point at enemies off the screen, into `out`.
    void markerDirections(platform::Engine& engine, std::vector<platform::Vec2>& out) const;
    /// A number shown after `prefix` on a label ("HP: 70"), or -1.
    int readNumber(platform::Engine& engine, std::string_view prefix) const;
    /// The buttons on the screen (valid until the next call).
    const std::vector<Tap>& buttons(platform::Engine& engine) const;
    void tap(platform::Input& input, platform::Vec2 at);
    void releaseStick(platform::Input& input);

    // What a pilot with a person's limits changes (HumanPilot): what it sees, and its hands.
    /// Called once `world_` holds what the screen shows now, before the pilot acts on it.
    virtual void perceive(platform::Engine&) {}
    /// The gamepad stick, `stick` of length 0 to 1.
    virtual void moveStick(platform::Input& input, platform::Vec2 stick);
    virtual void setFire(platform::Input& input, bool held);
    /// A dash: pressed now, let go on the next frame.
    virtual void pressDash(platform::Input& input);

    World world_;
    /// Slides across the line of fire of an enemy whose nose points at it (a quick eye's move).
    bool flanks_ = true;
    std::vector<platform::Vec2> lastEnemies_;
    std::vector<platform::Vec2> enemyVelocity_;
    // Storage kept from frame to frame, so that reading the screen in play makes no heap call.
    World seen_;
    std::vector<platform::Vec2> velocity_;
    mutable std::vector<platform::SceneObject*> elements_;
    mutable std::vector<Tap> taps_;
    bool firing_ = false;
    bool dashHeld_ = false;
    bool fingerDown_ = false;
    platform::Vec2 fingerAt_{0.0f};
    int waitFrames_ = 0;
    int framesInScene_ = 0;
    std::string sceneName_;
    int framesSinceTap_ = 0;
    platform::Vec2 pageButtonAt_{-1.0f};
    bool backHeld_ = false;
    ShopMemory shop_;
    int coinsSeen_ = -1;        ///< the balance last read off the screen
    bool toShop_ = false;       ///< on the way to the level selection to buy a ship
    bool shopVisited_ = false;  ///< in this visit of the level selection
    bool steppedBack_ = false;  ///< paged back from a locked level's page: play this one
    bool flownHome_ = false;    ///< tapped FLY HOME: the next screen ends the road
    // This visit of the shop: the page shown (from 0, counted by the pilot's own paging), the
    // last page of a ship it owns and whether that one is equipped, whether it pressed this
    // page's button already, whether it is on its way out, and how many taps it made.
    int shopPage_ = 0;
    int bestOwnedPage_ = -1;
    bool bestOwnedEquipped_ = false;
    bool actedOnPage_ = false;
    bool leavingShop_ = false;
    int shopTaps_ = 0;
    std::uint32_t frame_ = 0;
    int extendFrames_ = 0;
    int lastHp_ = -1;
    platform::Vec2 extendDirection_{0.0f, 1.0f};
    std::string activity_;
};

}  // namespace app
