#include "menus/TitleNotice.h"

#include <array>

#include "platform/core/AppInfo.h"
#include "platform/core/StaticState.h"
#include "save/SerializationManager.h"

namespace game {

namespace {

// What one source has to tell and how far the player has been told it, for this run. A mark names
// the thing to tell (0: nothing): the front end's count of lines, or 1 while saves fail.
struct Telling {
    unsigned told = 0;       // the mark the player has been told
    unsigned shownMark = 0;  // the mark the seconds below count for
    float shownSeconds = 0.0f;
};

std::array<Telling, 2>& tellings() {
    static std::array<Telling, 2>& state = []() -> std::array<Telling, 2>& {
        static std::array<Telling, 2> tellings{};
        platform::StaticState::addReset([] { tellings = {}; });
        return tellings;
    }();
    return state;
}

Telling& tellingOf(NoticeSource source) {
    return tellings()[static_cast<std::size_t>(source)];
}

unsigned markOf(NoticeSource source) {
    if (source == NoticeSource::FrontEnd) return platform::AppInfo::noticeCount();
    return SerializationManager::cannotSave() ? 1u : 0u;
}

}  // namespace

std::span<const std::string_view> enumNames(NoticeSource) {
    static constexpr std::array<std::string_view, 2> kNames{"frontEnd", "saveFailure"};
    return kNames;
}

void TitleNotice::fields(platform::FieldVisitor& f) {
    f("tells", tells)("label", label);
}

platform::Text* TitleNotice::line() const {
    return label ? label.get() : object().findComponent<platform::Text>();
}

void TitleNotice::onCreate() {
    if (platform::Text* text = line()) text->setEnabled(false);
}

void TitleNotice::onFrame(float dt) {
    showWhenUntold();
    platform::Text* text = line();
    if (!text || !text->enabled()) return;
    Telling& telling = tellingOf(tells);
    telling.shownSeconds += dt;
    if (telling.shownSeconds >= kSecondsToTell) telling.told = telling.shownMark;
}

void TitleNotice::showWhenUntold() {
    platform::Text* text = line();
    if (!text) return;
    Telling& telling = tellingOf(tells);
    const unsigned mark = markOf(tells);
    if (mark == 0 || mark == telling.told) return;
    if (mark != telling.shownMark) {  // something new to tell: its seconds start again
        telling.shownMark = mark;
        telling.shownSeconds = 0.0f;
    }
    if (tells == NoticeSource::FrontEnd) text->text = platform::AppInfo::notice();
    text->setEnabled(true);
}

}  // namespace game
