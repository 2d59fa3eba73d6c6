// Layout against the reference resolution, rectangles, local positions and panel groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "UiTestHelpers.h"
#include "platform/core/Template.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/UiControls.h"

namespace {

using namespace platform;
using testing_support::TestGame;

struct ScreenCase {
    int width, height;
    float scale;
    Vec2 canvas;
};

TEST(UiLayout, ScalesToFitAnyScreenAndKeepsCornerAnchorsOnTheCorners) {
    const ScreenCase cases[] = {
        {1920, 1080, 1.0f, {1920.0f, 1080.0f}},               // the reference itself
        {960, 540, 0.5f, {1920.0f, 1080.0f}},                 // same shape, smaller
        {2400, 1080, 1.0f, {2400.0f, 1080.0f}},               // wider: the canvas widens
        {1080, 1920, 0.5625f, {1920.0f, 1920.0f / 0.5625f}},  // portrait: width fits, canvas taller
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        TestGame game;
        game.engine.input().setScreenSize(c.width, c.height);
        UiRect* corner = nullptr;
        game.build([&](Scene& s) {
            corner = &s.createObject("TopRight").addComponent<UiRect>();
            corner->anchorMin = corner->anchorMax = corner->pivot = Vec2(1.0f);
            corner->size = Vec2(200.0f, 100.0f);
        });
        UiSystem& ui = game.scene().system<platform::UiSystem>();
        EXPECT_FLOAT_EQ(ui.scale(), c.scale);
        EXPECT_NEAR(ui.canvasRect().width(), c.canvas.x, 0.01f);
        EXPECT_NEAR(ui.canvasRect().height(), c.canvas.y, 0.01f);
        const Rect onScreen = ui.screenRect(*corner);
        EXPECT_NEAR(onScreen.max().x, static_cast<float>(c.width), 0.01f);
        EXPECT_NEAR(onScreen.min.y, 0.0f, 0.01f);  // top edge of the screen
        EXPECT_NEAR(onScreen.width(), 200.0f * c.scale, 0.01f);
    }
}

TEST(UiLayout, ReferenceResolutionComesFromTheSceneCanvas) {
    TestGame game;
    game.engine.input().setScreenSize(1080, 1920);
    game.build([](Scene& s) {
        s.createObject("Canvas").addComponent<UiCanvas>().referenceResolution = {1080, 1920};
    });
    EXPECT_FLOAT_EQ(game.scene().system<platform::UiSystem>().scale(), 1.0f);
    EXPECT_EQ(game.scene().system<platform::UiSystem>().screenWidth(), 1080);
}

TEST(UiLayout, RectanglesFollowAnchorsPivotAndParent) {
    TestGame game;
    UiRect* panel = nullptr;
    UiRect* bar = nullptr;
    game.build([&](Scene& s) {
        // A panel stretched over the canvas with 100-unit margins.
        SceneObject& p = s.createObject("Panel");
        panel = &p.addComponent<UiRect>();
        panel->anchorMin = Vec2(0.0f);
        panel->anchorMax = Vec2(1.0f);
        panel->size = Vec2(-200.0f);
        // A bar along the panel's top edge, hanging from it, 80 high.
        bar = &s.createObject("Bar", &p).addComponent<UiRect>();
        bar->anchorMin = Vec2(0.0f, 1.0f);
        bar->anchorMax = Vec2(1.0f, 1.0f);
        bar->pivot = Vec2(0.5f, 1.0f);
        bar->size = Vec2(0.0f, 80.0f);
    });
    const Rect p = panel->rect();
    EXPECT_EQ(p.min, Vec2(100.0f, 100.0f));
    EXPECT_EQ(p.size, Vec2(1720.0f, 880.0f));
    const Rect b = bar->rect();
    EXPECT_EQ(b.min, Vec2(100.0f, 900.0f));
    EXPECT_FLOAT_EQ(b.width(), 1720.0f);
    EXPECT_FLOAT_EQ(bar->height(), 80.0f);

    // Moving the bar up by its own height, as the dialogue's cinematic bars do.
    bar->offset.y += bar->height();
    EXPECT_FLOAT_EQ(bar->rect().min.y, 980.0f);
}

TEST(UiLayout, LocalPositionIsThePivotRelativeToTheParentPivotAndMovesTheElement) {
    TestGame game;
    UiRect* strip = nullptr;
    game.build([&](Scene& s) {
        SceneObject& pages = s.createObject("Pages");
        pages.addComponent<UiRect>().size = Vec2(1000.0f, 500.0f);  // centred on the canvas
        strip = &s.createObject("Strip", &pages).addComponent<UiRect>();
        strip->anchorMin = strip->anchorMax = Vec2(0.0f);  // bottom left of the parent
        strip->pivot = Vec2(0.0f);
        strip->offset = Vec2(10.0f, 20.0f);
    });
    // The parent's pivot is its centre, 500 and 250 from its bottom left.
    EXPECT_EQ(strip->localPosition(), Vec3(10.0f - 500.0f, 20.0f - 250.0f, 0.0f));
    const Vec2 before = strip->rect().min;
    strip->setLocalPosition(strip->localPosition() - Vec3(1000.0f, 0.0f, 0.0f));  // one page on
    EXPECT_EQ(strip->rect().min, before - Vec2(1000.0f, 0.0f));
    EXPECT_EQ(strip->offset, Vec2(-990.0f, 20.0f));
}

TEST(PanelGroups, AlphaMultipliesAndInteractableCombinesDownTheTree) {
    TestGame game;
    PanelGroup* outer = nullptr;
    PanelGroup* inner = nullptr;
    Button* button = nullptr;
    SceneObject* leaf = nullptr;
    game.build([&](Scene& s) {
        SceneObject& a = s.createObject("Outer");
        outer = &a.addComponent<PanelGroup>();
        SceneObject& b = s.createObject("Inner", &a);
        inner = &b.addComponent<PanelGroup>();
        leaf = &s.createObject("Leaf", &b);
        button = &leaf->addComponent<Button>();
    });
    outer->alpha = 0.5f;
    inner->alpha = 0.4f;
    EXPECT_FLOAT_EQ(groupAlpha(*leaf), 0.2f);
    EXPECT_FLOAT_EQ(inner->effectiveAlpha(), 0.2f);
    EXPECT_FLOAT_EQ(outer->effectiveAlpha(), 0.5f);

    inner->alpha = 1.5f;  // read clamped
    EXPECT_FLOAT_EQ(groupAlpha(*leaf), 0.5f);

    struct Case {
        bool outer, inner, button, expected;
    };
    const Case cases[] = {
        {true, true, true, true},
        {false, true, true, false},  // an outer group switches off the whole subtree...
        {true, false, true, false},
        {true, true, false, false},  // ...as does the control's own flag
    };
    for (const Case& c : cases) {
        outer->interactable = c.outer;
        inner->interactable = c.inner;
        button->interactable = c.button;
        EXPECT_EQ(button->isInteractable(), c.expected) << c.outer << c.inner << c.button;
    }

    // A group that is switched off counts for nothing.
    outer->interactable = false;
    button->interactable = true;
    inner->interactable = true;
    outer->setEnabled(false);
    EXPECT_TRUE(button->isInteractable());
    EXPECT_FLOAT_EQ(groupAlpha(*leaf), 1.0f);  // the outer 0.5 no longer applies
}

}  // namespace

// The UI's walks skip subtrees that never held a UI element; an element that arrives later, however
// it arrives, must still be drawn and pressed.
TEST(UiDrawOrder, FindsElementsThatArriveLaterUnderObjectsThatHadNone) {
    struct Case {
        const char* how;
        std::function<SceneObject&(Scene&, SceneObject& world)> arrive;
    };
    const auto panel =
        Template::make("Panel", [](SceneObject& root) { root.createChild("Button").addComponent<UiRect>(); });
    const Case cases[] = {
        {"added to a grandchild of a live object",
         [](Scene&, SceneObject& world) -> SceneObject& {
             SceneObject& o = world.child(0).createChild("Late");
             o.addComponent<UiRect>();
             return o;
         }},
        {"moved under it with setParent",
         [](Scene& scene, SceneObject& world) -> SceneObject& {
             SceneObject& o = ui_test::element(scene, "Moved", Vec2(100.0f), Vec2(10.0f));
             o.setParent(&world.child(0));
             return o;
         }},
        {"a template copy placed under it",
         [&](Scene& scene, SceneObject& world) -> SceneObject& {
             return *scene.copyOf(*panel, &world.child(0)).findChild("Button");
         }},
        {"a template copy of a world object, its UI child under it",
         [&](Scene& scene, SceneObject& world) -> SceneObject& {
             return *scene.copyOf(*panel, Vec3(5.0f), identityRotation(), &world).findChild("Button");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TestGame game;
        Scene& scene = game.build([](Scene& s) {
            ui_test::element(s, "Hud", Vec2(50.0f), Vec2(10.0f));
            s.createObject("Ship", &s.createObject("World"));
        });
        SceneObject& world = *scene.find("World");
        std::vector<SceneObject*> order;
        scene.system<platform::UiSystem>().drawOrder(order);
        ASSERT_EQ(order.size(), 1u) << "only the HUD at first";
        SceneObject& arrived = c.arrive(scene, world);
        game.frames(1);
        scene.system<platform::UiSystem>().drawOrder(order);
        EXPECT_NE(std::find(order.begin(), order.end(), &arrived), order.end());
        EXPECT_EQ(order.front(), scene.find("Hud"));
    }
}

namespace {

struct SafeAreaCase {
    const char* name;
    int width, height;
    SafeAreaInsets insets;
    float scale;  ///< pixels per UI unit: the reference fitted into the safe area
    Rect safe;    ///< the safe area in screen pixels (top left, size)
};

}  // namespace

// A phone's notch and home bar: the UI's top elements lie in what the insets leave, the scale fits
// the reference into that, and a backdrop that reaches the screen's edges is drawn and hit in the
// strips too, while what lies inside it stays in the safe area.
TEST(UiLayout, TheSafeAreaHoldsTheTopElementsAndBackdropsReachTheScreensEdges) {
    const SafeAreaCase cases[] = {
        {"no insets", 1920, 1080, {}, 1.0f, {{0, 0}, {1920, 1080}}},
        {"a notched phone", 2532, 1170, {141, 0, 141, 63}, 1107.0f / 1080.0f, {{141, 0}, {2250, 1107}}},
        {"insets all round", 1000, 1000, {100, 50, 100, 150}, 800.0f / 1920.0f, {{100, 50}, {800, 800}}},
        {"nonsense reads as none", 1920, 1080, {-5, NAN, INFINITY, -1}, 1.0f, {{0, 0}, {1920, 1080}}},
        {"insets that leave too little are cut to a quarter",
         1000,
         400,
         {600, 0, 600, 0},
         250.0f / 1920.0f,
         {{375, 0}, {250, 400}}},
    };
    for (const SafeAreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestGame game;
        game.engine.input().setScreenSize(c.width, c.height);
        game.engine.input().setSafeArea(c.insets);
        UiRect *corner = nullptr, *backdrop = nullptr, *inside = nullptr;
        game.build([&](Scene& s) {
            corner = &s.createObject("BottomLeft").addComponent<UiRect>();
            corner->anchorMin = corner->anchorMax = corner->pivot = Vec2(0.0f);
            corner->size = Vec2(200.0f, 100.0f);
            SceneObject& b = s.createObject("Backdrop");
            backdrop = &b.addComponent<UiRect>();
            backdrop->anchorMin = Vec2(0.0f);
            backdrop->anchorMax = Vec2(1.0f);
            backdrop->size = Vec2(0.0f);
            backdrop->reachesScreenEdges = true;
            b.addComponent<Image>().catchesInput = true;
            inside = &s.createObject("TopRight", &b).addComponent<UiRect>();
            inside->anchorMin = inside->anchorMax = inside->pivot = Vec2(1.0f);
            inside->size = Vec2(100.0f);
        });
        UiSystem& ui = game.scene().system<platform::UiSystem>();
        EXPECT_NEAR(ui.scale(), c.scale, 1e-4f);
        const Rect at = ui.screenRect(*corner);
        EXPECT_NEAR(at.min.x, c.safe.min.x, 0.01f);
        EXPECT_NEAR(at.max().y, c.safe.max().y, 0.01f);  // on the safe area's bottom edge
        EXPECT_NEAR(at.width(), 200.0f * c.scale, 0.01f);
        const Rect topRight = ui.screenRect(*inside);
        EXPECT_NEAR(topRight.max().x, c.safe.max().x, 0.01f);
        EXPECT_NEAR(topRight.min.y, c.safe.min.y, 0.01f);
        EXPECT_NEAR(ui.screenRect(*backdrop).width(), c.safe.width(), 0.01f) << "laid out in the safe area";
        const Rect drawn = ui.drawnScreenRect(*backdrop);
        EXPECT_NEAR(drawn.min.x, 0.0f, 0.01f);
        EXPECT_NEAR(drawn.min.y, 0.0f, 0.01f);
        EXPECT_NEAR(drawn.max().x, static_cast<float>(c.width), 0.01f);
        EXPECT_NEAR(drawn.max().y, static_cast<float>(c.height), 0.01f);
        // A press in the left strip lands on the backdrop.
        EXPECT_EQ(ui.hitTest(ui.screenToCanvas({0.5f, static_cast<float>(c.height) * 0.5f})),
                  &backdrop->object());
    }
}

// A bar along the safe area's top reaches out on the sides it touches only: its bottom edge stays.
TEST(UiLayout, ABackdropReachesOutOnlyWhereItMeetsTheSafeAreasEdge) {
    TestGame game;
    game.engine.input().setScreenSize(2000, 1000);
    game.engine.input().setSafeArea({40, 0, 40, 20});
    UiRect* bar = nullptr;
    game.build([&](Scene& s) {
        bar = &s.createObject("Bar").addComponent<UiRect>();
        bar->anchorMin = Vec2(0.0f, 0.0f);
        bar->anchorMax = Vec2(1.0f, 0.0f);
        bar->pivot = Vec2(0.5f, 0.0f);
        bar->size = Vec2(0.0f, 150.0f);
        bar->reachesScreenEdges = true;
    });
    UiSystem& ui = game.scene().system<platform::UiSystem>();
    const Rect laid = ui.screenRect(*bar), drawn = ui.drawnScreenRect(*bar);
    EXPECT_NEAR(drawn.min.x, 0.0f, 0.01f);
    EXPECT_NEAR(drawn.max().x, 2000.0f, 0.01f);
    EXPECT_NEAR(drawn.max().y, 1000.0f, 0.01f) << "down into the home bar's strip";
    EXPECT_NEAR(drawn.min.y, laid.min.y, 0.01f) << "its top edge is inside the safe area and stays";
}
