#include "save/CoinManager.h"

#include <algorithm>
#include <climits>

#include "platform/StaticState.h"
#include "save/SerializationManager.h"

namespace game {

namespace {
const std::string kKey = "coins";
}

int CoinManager::totalAmount = 0;
bool CoinManager::loaded = false;
const bool CoinManager::registered = (platform::StaticState::addReset(&CoinManager::reset), true);

void CoinManager::reset() {
    totalAmount = 0;
    loaded = false;
}

void CoinManager::ensureLoaded() {
    if (loaded) return;
    loaded = true;
    LoadData();
}

void CoinManager::LoadData() {
    loaded = true;
    std::optional<SaveValue> value = SerializationManager::Load(kKey);
    if (!value) return;
    if (const auto* amount = std::get_if<std::int32_t>(&*value))
        totalAmount = *amount;
    else
        SerializationManager::rejectLoaded(kKey);
}

void CoinManager::SaveData() {
    ensureLoaded();
    SerializationManager::Save(kKey, static_cast<std::int32_t>(totalAmount));
}

// Computed wide and clamped: a balance past the int range would otherwise be undefined behaviour.
void CoinManager::change(long long delta) {
    ensureLoaded();
    totalAmount = static_cast<int>(std::clamp<long long>(totalAmount + delta, INT_MIN, INT_MAX));
    SaveData();
}

void CoinManager::AddAmount(int amount) {
    change(amount);
}

void CoinManager::DeductAmount(int amount) {
    change(-static_cast<long long>(amount));
}

int CoinManager::GetAmount() {
    ensureLoaded();
    return totalAmount;
}

}  // namespace game
