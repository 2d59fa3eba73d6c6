/*
 * Collects reset callbacks in a list built on first use, so static initialisers in any translation
 * unit can register.
 */
#include "platform/core/StaticState.h"

#include <vector>

namespace platform {

namespace {
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> list;
    return list;
}
}  // namespace

void StaticState::addReset(std::function<void()> reset) {
    resets().push_back(std::move(reset));
}

void StaticState::resetAll() {
    for (auto& reset : resets()) reset();
}

}  // namespace platform
