/*
 * Builds the level pages in onCreate by copying one template per level under this object. Each
 * copy is filled by looking up its children by name, and its play button is given its click
 * actions in code. The buttons go to the level selector, whose scene start then sets them playable
 * or locked, and the page count goes to the navigation last.
 */
#include "menus/LevelPages.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/RowLayout.h"
#include "platform/ui/UiControls.h"
#include "shared/Levels.h"

namespace game {

using platform::ControlAction;
using platform::ControlActionKind;

void LevelPages::fields(platform::FieldVisitor& f) {
    f("pagePrefab", pagePrefab)("pictures", pictures, platform::ListLength{64})("places", places,
                                                                                platform::ListLength{64});
    f("levelSelector", levelSelector)("navigation", navigation)("loader", loader);
}

void LevelPages::onCreate() {
    // Without a template no page is made, and the selector and the navigation are left as they
    // were.
    if (!pagePrefab) {
        platform::Log::error("LevelPages: no page template to build the level pages from");
        return;
    }
    const int levels = levelCount(engine().scenes());
    for (int number = 1; number <= levels; ++number) {
        // Levels count from 1 and the lists from 0: level 3 takes places[2] and pictures[2].
        const std::size_t k = static_cast<std::size_t>(number - 1);
        platform::SceneObject& page = scene().copyOf(*pagePrefab, &object());
        page.name = "Page" + std::to_string(number);
        if (auto* name = page.findChild("Name"); name && name->findComponent<platform::Text>())
            name->findComponent<platform::Text>()->text = "LEVEL " + std::to_string(number);
        // A level beyond the end of the list keeps the template's own place text.
        if (auto* place = page.findChild("Place");
            place && place->findComponent<platform::Text>() && k < places.size())
            place->findComponent<platform::Text>()->text = places[k];
        // The picture is a template as well, and its copy becomes a child of the page's "Picture"
        // object.
        if (auto* picture = page.findChild("Picture"); picture && k < pictures.size() && pictures[k])
            scene().copyOf(*pictures[k], picture);
        platform::SceneObject* play = page.findChild("Play");
        platform::Button* button = play ? play->findComponent<platform::Button>() : nullptr;
        if (!button) {
            platform::Log::error("LevelPages: the page template '" + pagePrefab->name() +
                                 "' has no Play button");
            continue;
        }
        // Drops the click actions that came with the template, so the button carries only those
        // added below.
        button->onClick.clear();
        // Goes into the list ahead of PlayLevel, because the loader's object starts switched off
        // and has to be on for the load.
        if (loader) {
            ControlAction open;
            open.kind = ControlActionKind::SwitchObject;
            open.target = loader;
            open.active = true;
            button->onClick.push_back(open);
        }
        if (levelSelector) {
            ControlAction playLevel;
            playLevel.target = platform::ObjectRef(levelSelector->object());
            playLevel.component = std::string(LevelSelector::kTypeName);
            playLevel.operation = "PlayLevel";
            // The level number itself, not the list index: the button of level 3 calls
            // PlayLevel(3), which loads "Level3".
            playLevel.intArgument = number;
            button->onClick.push_back(playLevel);
            levelSelector->buttons.emplace_back(button);
        }
    }
    // Arranged once, after the loop, when all the pages are in the row.
    if (auto* row = object().findComponent<platform::RowLayout>()) row->arrange();
    if (navigation) navigation->setPageCount(levels);
}

}  // namespace game
