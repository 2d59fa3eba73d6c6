// The ship shop as the game ships it: one page per ship record, what each buy button says, and
// what pressing it buys, equips, saves and shows, on the save files a player may have.
#include <gtest/gtest.h>

#include <filesystem>

#include "enemies/Drop.h"
#include "level/SpawnPlayer.h"
#include "level/WaveSystem.h"
#include "menus/LoadShipData.h"
#include "menus/SelectionScreen.h"
#include "menus/ShopPage.h"
#include "menus/ShopSelectorNavigation.h"
#include "menus/ShopShips.h"
#include "save/CoinManager.h"
#include "save/PurchaseShipsManager.h"
#include "save/SerializationManager.h"
#include "support/TestGame.h"

using namespace platform;
using namespace game;
using menus_test::SelectionScreen;
using testing_support::TestGame;

namespace {

// A field left empty writes no save file, which differs from saving a zero: open({.coins = 999})
// leaves the ship record and the equipped id absent, as on a first launch.
struct Saved {
    std::optional<int> coins;
    std::optional<std::vector<bool>> purchased;
    std::optional<int> equipped;
};

// The game is declared before the screen because the screen is built from it and has to be
// destroyed first.
struct Shop : ::testing::Test {
    TestGame game;
    SelectionScreen screen{game};

    /// Writes the save files a player has, then opens the level selection and its shop.
    void open(const Saved& saved = {}) {
        // The files have to be written before the screen opens, because the balance is held in
        // memory from then on. The braces fix the saved type to a 32-bit integer, the type the
        // checks compare with.
        if (saved.coins) SerializationManager::Save("coins", std::int32_t{*saved.coins});
        if (saved.purchased) SerializationManager::Save("purchased_ships", *saved.purchased);
        if (saved.equipped) SerializationManager::Save("equipped_ship_id", std::int32_t{*saved.equipped});
        screen.open();
        screen.tap("Canvas/LevelSelect/Shop");
        // A failed ASSERT leaves this helper but not the test that called it. It is here because
        // page() indexes the list without a check.
        ASSERT_EQ(shop().pages.size(), 3u);
    }
    ShopShips& shop() { return screen.get<ShopShips>("Canvas/Shop"); }
    // Pages count from 1, as currPage() does, while the list counts from 0: page(2) is pages[1].
    // Passing 0 would wrap round to a huge index.
    ShopPage& page(int n) {
        return *shop().pages[static_cast<std::size_t>(n - 1)]->findComponent<ShopPage>();
    }
    std::string label(int n) { return page(n).buyButtonText->text; }
    std::vector<std::string> labels() { return {label(1), label(2), label(3)}; }
    /// Swipes to page `n` and presses its buy button.
    void buy(int n) {
        // A negative swipe raises the page number. Swiping until the number matches keeps the
        // helper independent of the starting page, but an `n` that no page has would keep the loop
        // going.
        auto& nav = screen.get<ShopSelectorNavigation>("Canvas/Shop/Pages");
        while (nav.currPage() < n) screen.swipe(-400);
        while (nav.currPage() > n) screen.swipe(400);
        // The wait comes before the button's place is measured: the press goes to a point on the
        // screen, so the page has to be at rest by then.
        game.seconds(0.5);
        const Vec2 where =
            game.scene().system<platform::UiSystem>().screenCenter(page(n).buyButtonText->object());
        // Down and up at one point make a press, and the single frame lets the game handle it.
        // Callers can check the result at once, and a shake is caught near its beginning.
        game.engine.input().pointerDown(0, where);
        game.engine.input().pointerUp(0, where);
        game.frames(1);
    }
    // An empty result is unequal to every SaveValue, so comparing it with an expected value also
    // fails when nothing was loaded.
    std::optional<SaveValue> stored(const std::string& key) { return SerializationManager::Load(key); }
    bool fileExists(const std::string& key) {
        return std::filesystem::exists(SerializationManager::pathFor(key));
    }
    // Tests delete a file after opening the shop to learn whether a press writes it again.
    // Removing a file that does not exist is no error.
    void removeFile(const std::string& key) { std::filesystem::remove(SerializationManager::pathFor(key)); }
    // Gathers the bought flags in the order they were logged, over everything since the log was
    // last cleared. Two presses without a clear between them would give six flags instead of
    // three.
    std::vector<std::string> loggedFlags() {
        std::vector<std::string> flags;
        for (const LogLine& line : game.log.lines())
            if (line.level == LogLevel::Info && (line.text == "true" || line.text == "false"))
                flags.push_back(line.text);
        return flags;
    }
};

using Labels = std::vector<std::string>;

}  // namespace

TEST_F(Shop, FirstLaunchShowsOnePagePerShipWithTheFirstEquipped) {
    open();
    EXPECT_EQ(labels(), (Labels{"EQUIPPED", "BUY FOR 1000", "BUY FOR 2500"}));
    const char* names[] = {"FALCON", "VIPER", "TITAN"};
    const char* pictures[] = {"ship", "ship.scout", "ship.heavy"};
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(page(n).shipName->text, names[n - 1]);
        EXPECT_EQ(page(n).shipImage->picture, pictures[n - 1]);
        EXPECT_FALSE(page(n).description->text.empty());
    }
    // No button was pressed: opening alone has to store the default records.
    EXPECT_EQ(stored("purchased_ships"), SaveValue(std::vector<bool>{true, false, false}));
    EXPECT_EQ(stored("equipped_ship_id"), SaveValue(std::int32_t{0}));
    EXPECT_EQ(screen.text("Canvas/Shop/Coins/Amount"), "0");
}

// The boundary case: 1000 coins against a price of 1000 leaves 0, so the price test has to accept
// equality.
TEST_F(Shop, ABalanceEqualToThePriceBuysTheShipAndLeavesNothing) {
    open({.coins = 1000});
    buy(2);
    EXPECT_EQ(labels(), (Labels{"EQUIP", "EQUIPPED", "BUY FOR 2500"}));
    EXPECT_EQ(CoinManager::GetAmount(), 0);
    EXPECT_EQ(stored("coins"), SaveValue(std::int32_t{0}));
    EXPECT_EQ(screen.text("Canvas/Shop/Coins/Amount"), "0");
    // The level selection has its own coin label, which has to follow the purchase even though the
    // shop was opened from it.
    EXPECT_EQ(screen.text("Canvas/LevelSelect/Coins/Amount"), "0");
    EXPECT_EQ(stored("purchased_ships"), SaveValue(std::vector<bool>{true, true, false}));
    EXPECT_EQ(stored("equipped_ship_id"), SaveValue(std::int32_t{1}));
    // The second flag is already true, so the flags are logged after the purchase is recorded.
    EXPECT_EQ(loggedFlags(), (Labels{"true", "true", "false"}));
}

// The other side of the boundary: 999 coins are refused for a price of 1000, and the flags are
// logged on that path too.
TEST_F(Shop, OneCoinShortChangesNothingButStillLogsEveryShip) {
    open({.coins = 999});
    buy(2);
    EXPECT_EQ(labels(), (Labels{"EQUIPPED", "BUY FOR 1000", "BUY FOR 2500"}));
    EXPECT_EQ(stored("coins"), SaveValue(std::int32_t{999}));
    EXPECT_EQ(stored("purchased_ships"), SaveValue(std::vector<bool>{true, false, false}));
    EXPECT_EQ(stored("equipped_ship_id"), SaveValue(std::int32_t{0}));
    EXPECT_EQ(screen.text("Canvas/Shop/Coins/Amount"), "999");
    EXPECT_EQ(loggedFlags(), (Labels{"true", "false", "false"}));
}

TEST_F(Shop, AShipTheCoinsDoNotCoverIsDimmedAndShakesWhenPressedWithoutAWord) {
    open({.coins = 1000});
    // Both helpers look the component up again on each call, so they read the present value and
    // not one captured before the press.
    const auto alpha = [&](int n) { return page(n).buyButton->findComponent<Image>()->color.a; };
    const auto offsetX = [&](int n) { return page(n).buyButton->findComponent<UiRect>()->offset.x; };
    EXPECT_FALSE(page(1).showsUnaffordable()) << "equipped";
    EXPECT_FALSE(page(2).showsUnaffordable()) << "exactly covered";
    EXPECT_TRUE(page(3).showsUnaffordable());
    // The limit is relative to page 2, whose price is exactly covered, so the test asks for a
    // clear difference without fixing either opacity.
    EXPECT_LT(alpha(3), 0.6f * alpha(2));
    EXPECT_LT(page(3).buyButtonText->alpha(), 0.6f * page(2).buyButtonText->alpha());

    const float rest = offsetX(3);
    // Cleared so that the line count below covers this press alone.
    game.log.clear();
    buy(3);
    // A shaking button passes through its resting place, so one sample could miss the movement.
    // The largest distance over 15 frames, a quarter of a second, is kept instead.
    float widest = 0.0f;
    for (int frame = 0; frame < 15; ++frame) {
        widest = std::max(widest, std::abs(offsetX(3) - rest));
        game.frames(1);
    }
    EXPECT_GT(widest, 5.0f) << "the button shakes";
    game.seconds(0.3);
    // Exact equality: the offset has to be put back, not merely brought close, or repeated presses
    // could let the button drift.
    EXPECT_EQ(offsetX(3), rest) << "and comes back to rest";
    EXPECT_EQ(game.log.lines().size(), 3u) << "no message: only the bought flags, as always";
    EXPECT_EQ(label(3), "BUY FOR 2500");

    const float rest2 = offsetX(2);
    buy(2);  // spends every coin: the second ship is bought, the third still out of reach
    EXPECT_EQ(label(2), "EQUIPPED");
    EXPECT_FALSE(page(2).showsUnaffordable());
    EXPECT_TRUE(page(3).showsUnaffordable());
    game.frames(5);
    EXPECT_EQ(offsetX(2), rest2) << "a purchase shakes nothing";
}

TEST_F(Shop, PressingABoughtShipEquipsItWithoutTouchingTheCoins) {
    open({.coins = 50, .purchased = std::vector<bool>{true, true, false}, .equipped = 0});
    EXPECT_EQ(labels(), (Labels{"EQUIPPED", "EQUIP", "BUY FOR 2500"}));
    // With both files gone, whatever exists after the press was written by it. Equipping stores
    // the ship record again but leaves the coins file absent, and the balance of 50 is still known
    // in memory.
    removeFile("coins");
    removeFile("purchased_ships");
    buy(2);
    EXPECT_EQ(labels(), (Labels{"EQUIP", "EQUIPPED", "BUY FOR 2500"}));
    EXPECT_FALSE(fileExists("coins")) << "the balance is not rewritten";
    EXPECT_EQ(stored("purchased_ships"), SaveValue(std::vector<bool>{true, true, false}));
    EXPECT_EQ(stored("equipped_ship_id"), SaveValue(std::int32_t{1}));
    EXPECT_EQ(CoinManager::GetAmount(), 50);
}

// A record that has a ship equipped but never bought (edited, or from a build that gave it): its
// button reads EQUIPPED, and pressing it charges nothing, whatever the balance.
TEST_F(Shop, PressingTheEquippedShipChargesNothingEvenWhenItWasNeverBought) {
    // 5000 coins would cover the third ship's 2500, so an unchanged balance shows that being
    // equipped stops the charge, not a lack of coins.
    open({.coins = 5000, .purchased = std::vector<bool>{true, false, false}, .equipped = 2});
    EXPECT_EQ(labels(), (Labels{"EQUIP", "BUY FOR 1000", "EQUIPPED"}));
    buy(3);
    EXPECT_EQ(CoinManager::GetAmount(), 5000);
    EXPECT_EQ(stored("coins"), SaveValue(std::int32_t{5000}));
    EXPECT_EQ(stored("purchased_ships"), SaveValue(std::vector<bool>{true, false, false}));
    EXPECT_EQ(stored("equipped_ship_id"), SaveValue(std::int32_t{2}));
    EXPECT_EQ(labels(), (Labels{"EQUIP", "BUY FOR 1000", "EQUIPPED"}));
}

TEST_F(Shop, AFreeShipNeverBoughtIsBoughtAndEquippedAndTheBalanceRewritten) {
    open({.coins = 30, .purchased = std::vector<bool>{false, true, false}, .equipped = 1});
    // A free ship that was not bought reads EQUIP and not a price of 0, so the label alone does
    // not tell whether it is owned.
    EXPECT_EQ(labels(), (Labels{"EQUIP", "EQUIPPED", "BUY FOR 2500"}));
    // The price is 0, so the balance stays 30 and only the file's return shows that the buying
    // path ran. Equipping an owned ship leaves this file absent.
    removeFile("coins");
    buy(1);
    EXPECT_EQ(labels(), (Labels{"EQUIPPED", "EQUIP", "BUY FOR 2500"}));
    EXPECT_EQ(stored("coins"), SaveValue(std::int32_t{30}));
    EXPECT_EQ(stored("purchased_ships"), SaveValue(std::vector<bool>{true, true, false}));
    EXPECT_EQ(stored("equipped_ship_id"), SaveValue(std::int32_t{0}));
}

// The saved list has one entry for three ships. The missing entries are filled with false, and
// buying the third then stores all three flags and leaves 2600 - 2500 = 100 coins.
TEST_F(Shop, AShipRecordSavedForFewerShipsGrowsToEveryShipWithoutBuyingAny) {
    open({.coins = 2600, .purchased = std::vector<bool>{true}, .equipped = 0});
    EXPECT_EQ(PurchaseShipsManager::purchasedShips(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(labels(), (Labels{"EQUIPPED", "BUY FOR 1000", "BUY FOR 2500"}));
    buy(3);
    EXPECT_EQ(labels(), (Labels{"EQUIP", "BUY FOR 1000", "EQUIPPED"}));
    EXPECT_EQ(stored("purchased_ships"), SaveValue(std::vector<bool>{true, false, true}));
    EXPECT_EQ(stored("coins"), SaveValue(std::int32_t{100}));
}

TEST_F(Shop, AnEquippedIdNoShipHasShowsTheFirstShipEquipped) {
    // One id past the end and one below zero. Each gets its own game and screen, so the second
    // case does not start from what the first left in memory.
    for (int id : {7, -2}) {
        TestGame fresh;
        SelectionScreen other{fresh};
        // The first two ships are owned, so the second has to read EQUIP: the fallback equips the
        // first ship and no other.
        SerializationManager::Save("purchased_ships", std::vector<bool>{true, true, false});
        SerializationManager::Save("equipped_ship_id", std::int32_t{id});
        other.open();
        other.tap("Canvas/LevelSelect/Shop");
        auto& pages = other.get<ShopShips>("Canvas/Shop").pages;
        ASSERT_EQ(pages.size(), 3u);
        EXPECT_EQ(pages[0]->findComponent<ShopPage>()->buyButtonText->text, "EQUIPPED") << id;
        EXPECT_EQ(pages[1]->findComponent<ShopPage>()->buyButtonText->text, "EQUIP") << id;
    }
}

TEST_F(Shop, OnKeysThePageKeysTurnTheShipsAndEnterBuysTheOneShown) {
    open({.coins = 1000});
    screen.key(InputAction::PageRight);
    // The same half second that buy() allows for a page turn, so that the confirm key meets the
    // new page.
    game.seconds(0.5);
    screen.key(InputAction::Confirm);
    EXPECT_EQ(labels(), (Labels{"EQUIP", "EQUIPPED", "BUY FOR 2500"}));
    screen.key(InputAction::Back);
    EXPECT_TRUE(screen.at("Canvas/LevelSelect").isActiveInScene());
}

// Building again on the second opening would give six pages, and starting afresh would show page 1
// instead of page 2.
TEST_F(Shop, ThePagesAreBuiltOnceAndKeptWhenTheShopIsClosedAndOpenedAgain) {
    open({.coins = 1000});
    buy(2);
    screen.tap("Canvas/Shop/Back");
    screen.tap("Canvas/LevelSelect/Shop");
    EXPECT_EQ(shop().pages.size(), 3u);
    EXPECT_EQ(screen.get<ShopSelectorNavigation>("Canvas/Shop/Pages").currPage(), 2);
    EXPECT_EQ(labels(), (Labels{"EQUIP", "EQUIPPED", "BUY FOR 2500"}));
}

namespace {

/// The coins a pilot collects who picks up every coin level `n` drops (each is worth 10).
int coinsOfLevel(TestGame& game, int n) {
    const std::string name = "Level" + std::to_string(n);
    // The function returns a number, so it cannot use ASSERT. If no wave system is found, at(0)
    // below throws instead of reading outside the list.
    EXPECT_TRUE(game.engine.loadSceneNow(name)) << game.engine.lastLoadError().value_or("");
    std::vector<WaveSystem*> waves;
    for (std::size_t i = 0; i < game.scene().rootCount(); ++i) game.scene().root(i).findAllInChildren(waves);
    EXPECT_EQ(waves.size(), 1u) << name;
    int coins = 0;
    for (const EnemyConfiguration& wave : waves.at(0)->enemyConfigs)
        for (const Enemy& enemy : wave.enemies) {
            // The drops are read from a copy placed in the scene, on its root object. A wave of 5
            // enemies that each drop a coin 2 times adds 10 * 2 * 5 = 100.
            SceneObject& ship = game.scene().copyOf(*enemy.prefab);
            if (const Drop* drop = ship.findComponent<Drop>())
                for (const DropAble& d : drop->dropAbles)
                    if (d.obj && d.obj->name() == "Coin") coins += 10 * d.times * enemy.amount;
        }
    return coins;
}

}  // namespace

TEST_F(Shop, EveryShipTheLevelsFlyHasARecordAndTheSecondCostsTwoOrThreeLevelsOfCoins) {
    screen.open();
    const std::vector<DataRef<ShipSO>> records =
        screen.get<LoadShipData>("Ships").ships;  // outlive the scene
    ASSERT_TRUE(game.engine.loadSceneNow("Level1"));
    std::vector<SpawnPlayer*> spawns;
    for (std::size_t i = 0; i < game.scene().rootCount(); ++i) game.scene().root(i).findAllInChildren(spawns);
    ASSERT_EQ(spawns.size(), 1u);
    // This refers into a component of Level1, so it may be used only until coinsOfLevel() loads
    // another scene below. The records are held by a copied list and stay usable.
    const auto& templates = spawns[0]->playerPrefabs;
    ASSERT_GE(records.size(), 3u);
    // Equal sizes are asserted because the loop below indexes both lists with one id.
    ASSERT_EQ(records.size(), templates.size()) << "one record per ship the level start-up can fly";
    for (std::size_t id = 0; id < records.size(); ++id) {
        ASSERT_TRUE(records[id] && templates[id]);
        EXPECT_EQ(records[id]->id, static_cast<int>(id));
        std::string name = templates[id]->name();
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char may hold.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(records[id]->shipName, name) << "record " << id << " shows the ship it flies";
        if (id > 0) EXPECT_GT(records[id]->price, records[id - 1]->price);
    }
    EXPECT_EQ(records[0]->price, 0) << "every pilot starts with the first ship";

    // Running totals, not single levels: levels worth 300, 400 and 500 give 300, 700 and 1200. The
    // price would then have to be above 300, at least 700 * 3 / 4 = 525, and at most 1200.
    const int one = coinsOfLevel(game, 1), two = one + coinsOfLevel(game, 2),
              three = two + coinsOfLevel(game, 3);
    EXPECT_GT(records[1]->price, one);
    EXPECT_LE(records[1]->price, three);
    EXPECT_GE(records[1]->price, two * 3 / 4) << "two levels, " << two << " coins if every coin is taken";
}
