#pragma once
// The save files' encoding: one MS-NRBF stream per file, holding one SaveValue in one of four
// fixed layouts (a system Int32 or Boolean class record, or a single-dimension primitive array of
// booleans or 32-bit integers), between the serialization header and the message-end record.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "save/SaveValue.h"

namespace game {

/// Bytes of an array's stream besides its elements (header, array record, message end).
inline constexpr std::size_t kArrayStreamBytes = 28;

/// The complete stream for `value`: 54 bytes for an integer, 53 for a boolean, 28 + N for N
/// booleans, 28 + 4N for N integers.
std::vector<std::uint8_t> encodeNrbf(const SaveValue& value);
/// The same stream written into `bytes` (replacing what they held), which keep their storage.
void encodeNrbf(const SaveValue& value, std::vector<std::uint8_t>& bytes);

/// The value held by `bytes`, or none when they are not exactly one of the four layouts (also when
/// anything follows the message end). Never reads outside `bytes` and never allocates more than
/// their size; when decoding fails and `problem` is given, it receives a short reason.
std::optional<SaveValue> decodeNrbf(std::span<const std::uint8_t> bytes, std::string* problem = nullptr);

}  // namespace game
