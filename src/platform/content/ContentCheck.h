#pragma once
// The content check: loads the scene list, every scene file and every template file of a content
// folder, as the game would, and gathers every content error instead of stopping at the first.
#include <string>
#include <vector>

#include "platform/content/SceneListFile.h"

namespace platform {

struct ContentReport {
    std::vector<std::string> errors;  ///< one message per bad file, in a stable order
    int scenes = 0;                   ///< scene files read
    int templates = 0;                ///< template files read
};

/// Checks `folder`: scenes.json (its layer names are applied first, as at start-up), every scene it
/// lists, and every .json file under scenes/ and templates/. Never throws for bad content.
ContentReport checkContent(const ContentFolder& folder);

}  // namespace platform
