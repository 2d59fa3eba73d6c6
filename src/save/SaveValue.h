#pragma once
// One stored value of the save store: exactly one of four shapes, as kept in a save file.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace game {

/// A 32-bit integer, a boolean, an array of booleans or an array of 32-bit integers.
using SaveValue = std::variant<std::int32_t, bool, std::vector<bool>, std::vector<std::int32_t>>;

/// The shape of a value, for messages ("integer", "boolean", "boolean array", "integer array").
std::string shapeName(const SaveValue& value);

/// The value as the save inspector writes it: "120", "true", "true,false,false".
std::string formatSaveValue(const SaveValue& value);

}  // namespace game
