/*
 * Keeps a few process-wide facts about the application in function-local statics, made on first
 * use. The data path and the notice are stored separately, and only the notice registers a reset
 * with StaticState.
 */
#include "platform/core/AppInfo.h"

#include "platform/core/StaticState.h"
#include "platform/core/Version.h"

namespace platform {

namespace {
std::string& dataPath() {
    static std::string path = ".";
    return path;
}
struct Notice {
    std::string line;
    unsigned count = 0;
};
Notice& noticeState() {
    static Notice& n = []() -> Notice& {
        static Notice state;
        // The reset assigns into the same object, so references to the notice stay valid while its
        // text empties and its count returns to 0.
        StaticState::addReset([] { state = Notice(); });
        return state;
    }();
    return n;
}
}  // namespace

const std::string& AppInfo::persistentDataPath() {
    return dataPath();
}

// Strips every trailing separator but keeps a lone one: "saves//" becomes "saves", while "/"
// stays.
void AppInfo::setPersistentDataPath(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    dataPath() = std::move(path);
}

std::string_view AppInfo::version() {
    return QUORVANE_VERSION;
}

bool AppInfo::canQuit() {
#if defined(__EMSCRIPTEN__) || defined(__ANDROID__) || \
    defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
    return false;
#else
    return true;
#endif
}

void AppInfo::setNotice(std::string line) {
    noticeState().line = std::move(line);
    ++noticeState().count;
}

const std::string& AppInfo::notice() {
    return noticeState().line;
}

unsigned AppInfo::noticeCount() {
    return noticeState().count;
}

}  // namespace platform
