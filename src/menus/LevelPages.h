#pragma once
// The level selection's pages, one per level of the scene list, made when the screen is created
// from one page template: each gets its level's name ("LEVEL 2"), place and picture, and a play
// button that opens the level loader and plays that level. The level selector gets the buttons in
// level order and the page navigation as many pages as there are levels.
#include <string>
#include <vector>

#include "menus/LevelSelector.h"
#include "menus/LevelSelectorNavigation.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"

namespace game {

class LevelPages : public platform::Component {
  public:
    QUORVANE_COMPONENT(LevelPages)

    platform::TemplateRef pagePrefab;                      ///< one page: "Name", "Place", "Picture", "Play"
    std::vector<platform::TemplateRef> pictures;           ///< level k + 1's picture, placed under "Picture"
    std::vector<std::string> places;                       ///< level k + 1's place name
    platform::Handle<LevelSelector> levelSelector;         ///< gets the play buttons
    platform::Handle<LevelSelectorNavigation> navigation;  ///< gets the page count
    platform::ObjectRef loader;  ///< switched on by a play button, before the level loads

    void fields(platform::FieldVisitor& f) override;
    /// Makes the pages under this object, before any scene start (the selector's sets the buttons).
    void onCreate() override;
};

}  // namespace game
