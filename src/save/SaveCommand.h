#pragma once
// The save inspector, for support and tests: `quorvane save show [--data-dir DIR]` lists every
// key with its file and decoded value; `quorvane save set KEY VALUE [--data-dir DIR]` writes one
// key through the save store.
#include <ostream>
#include <span>
#include <string>

namespace game {

/// Runs the save inspector on `args`, the words after "save"; reports go to `out`, refusals and
/// failures to `err`. Returns the exit status: 0 done, 1 the save failed, 2 a bad command (nothing written).
int runSaveCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace game
