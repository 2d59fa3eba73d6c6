#pragma once
// Whether the first level's hints have been shown, kept in the save key "hints_shown" (true once
// they have). Static, like the other progress records. A save made before the key existed has no
// such file and counts as not shown, so a player coming from it sees the hints once.
//
// First use: the first call of any function here loads the file; without a usable one the hints
// count as not shown and nothing is written.
namespace game {

class HintManager {
  public:
    /// Reads "hints_shown"; without a usable file the flag keeps its value (false at first).
    static void LoadData();
    /// Writes the flag to "hints_shown".
    static void SaveData();
    /// Whether the hints have been shown on an earlier play (or this one).
    static bool Shown();
    /// Marks them shown and saves.
    static void MarkShown();
};

}  // namespace game
