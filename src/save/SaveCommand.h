#pragma once
// The save inspector, for support and tests: `quorvane save show [--data-dir DIR]` lists every
// key with its file and decoded value; `quorvane save set KEY VALUE [--data-dir DIR]` writes one
// key through the save store.
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "save/SaveValue.h"

namespace game {

/// Runs the save inspector on `args`, the words after "save"; reports go to `out`, refusals and
/// failures to `err`. Returns the exit status: 0 done, 1 the save failed, 2 a bad command (nothing written).
int runSaveCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

/// The keys `save set` knows, in the order `save show` lists them.
const std::vector<std::string_view>& saveKeys();

/// The value `text` gives for `key` as `save set` reads it ("120", "true", "1,2,3"), or nothing
/// with the reason in `why` (an unknown key, a malformed or out-of-range number, a wrong length).
std::optional<SaveValue> parseSaveValue(std::string_view key, std::string_view text, std::string& why);

}  // namespace game
