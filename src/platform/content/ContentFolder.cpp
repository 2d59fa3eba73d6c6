/*
 * Turns content names into paths below the root and decides which texts may serve as names. The
 * path functions join a name just as it is given, so a name taken from a file has to pass
 * isContentName before it reaches them.
 */
#include "platform/content/ContentFolder.h"

#include <algorithm>
#include <string>

namespace platform {

namespace {

bool isNamePart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ' ';
}

}  // namespace

std::filesystem::path ContentFolder::sceneFile(std::string_view name) const {
    return root / "scenes" / (std::string(name) + ".json");
}

std::filesystem::path ContentFolder::templateFile(std::string_view name) const {
    return root / "templates" / (std::string(name) + ".json");
}

std::filesystem::path ContentFolder::dataFile(std::string_view name) const {
    return root / "data" / (std::string(name) + ".json");
}

bool isContentName(std::string_view name) {
    if (name.empty()) return false;
    std::size_t start = 0;
    // The test is <= so that a trailing slash is seen: for "ships/" start becomes 6, the size, and
    // the empty part found there refuses the name.
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        std::string_view part =
            name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (!std::all_of(part.begin(), part.end(), isNamePart)) return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

}  // namespace platform
