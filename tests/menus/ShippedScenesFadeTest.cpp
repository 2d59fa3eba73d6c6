// Every scene the game ships opens from black through a fader that lies over everything else.
#include <gtest/gtest.h>

#include "menus/Fader.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/Ui.h"
#include "support/ShippedContent.h"
#include "support/TestGame.h"

using namespace platform;
using game::Fader;
using testing_support::TestGame;

TEST(ShippedScenes, EachStartsBlackUnderItsFaderAndFadesInOverOneSecond) {
    TestGame game;
    testing_support::useShippedScenes(game);
    std::vector<SceneObject*> drawn;
    for (int index = 0; index < game.engine.scenes().size(); ++index) {
        const std::string name = game.engine.scenes().nameAt(index);
        SCOPED_TRACE(name);
        ASSERT_TRUE(game.engine.loadSceneNow(name)) << game.engine.lastLoadError().value_or("");
        game.frames(1);
        if (game.engine.activeSceneName() != name) continue;  // the title may hand over to the intro
        ASSERT_TRUE(Fader::instance);
        const auto& group = *Fader::instance->object().findComponent<PanelGroup>();
        EXPECT_GT(group.alpha, 0.95f);
        game.scene().system<platform::UiSystem>().drawOrder(drawn);
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn.back(), &Fader::instance->object()) << "the fader is drawn over everything";
        game.seconds(1.05);
        EXPECT_EQ(group.alpha, 0.0f);
    }
}
