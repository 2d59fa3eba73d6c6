#pragma once
// The files a run reads and writes beside the saves: an input log to replay, an input log to
// record, a screenshot. Reading never waits on a FIFO or a device and never takes more than a
// limit; writing goes through a new file beside the target that replaces it only once whole, so
// a full disk leaves the old file (or none), never an empty or cut one.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace app {

/// The bytes of `file` when it is a regular file (a link to one is followed) of at most `maxBytes`;
/// nothing, with `error` saying why, otherwise. `what` names the file in the message ("the input
/// log").
std::optional<std::string> readRegularFile(const std::filesystem::path& file, std::size_t maxBytes,
                                           std::string_view what, std::string& error);

/// Nothing when `file` can be written at the end of a run: it is absent or a regular file, and its
/// folder exists and takes new files. Otherwise why not, in words.
std::optional<std::string> whyNotWritable(const std::filesystem::path& file);

/// Writes `bytes` as the whole of `file` (see above); false, with `error` set and nothing left
/// behind, when that fails.
bool writeWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string& error);

}  // namespace app
