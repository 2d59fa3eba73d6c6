#pragma once
// The coin balance, kept in the save key "coins". Static: any component reads and changes it.
//
// First use: the first call of any operation loads the balance from the store; it stays in
// memory for the rest of the process and every change is written at once.
namespace game {

class CoinManager {
  public:
    /// Reads "coins"; without a usable file the balance keeps its value (0 at first) and nothing is written.
    static void LoadData();
    /// Writes the balance to "coins".
    static void SaveData();
    /// Adds `amount` (may be negative) and saves. The balance saturates at the int range.
    static void AddAmount(int amount);
    /// Subtracts `amount` and saves; the balance may go below zero (the shop checks before buying).
    static void DeductAmount(int amount);
    /// The balance.
    static int GetAmount();

  private:
    static void change(long long delta);
};

}  // namespace game
