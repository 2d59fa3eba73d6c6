#include "save/CoinManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "save/Records.h"

namespace game {

using records::coins;

void CoinManager::LoadData() {
    coins.load();
}

void CoinManager::SaveData() {
    coins.value();  // a save before any read still loads first, so it never writes over the file blind
    coins.save();
}

// Computed wide and clamped: a balance past the int range would otherwise be undefined behaviour.
void CoinManager::change(long long delta) {
    std::int32_t& amount = coins.value();
    amount = static_cast<std::int32_t>(std::clamp<long long>(amount + delta, INT_MIN, INT_MAX));
    coins.saveOften();  // a coin a frame in a fight: the pickup only marks the new balance
}

void CoinManager::AddAmount(int amount) {
    change(amount);
}

void CoinManager::DeductAmount(int amount) {
    change(-static_cast<long long>(amount));
}

int CoinManager::GetAmount() {
    return coins.value();
}

}  // namespace game
