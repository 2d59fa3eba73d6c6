#pragma once
// One stored value of the save store: exactly one of four shapes, as kept in a save file.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace game {

/// A 32-bit integer, a boolean, an array of booleans or an array of 32-bit integers.
using SaveValue = std::variant<std::int32_t, bool, std::vector<bool>, std::vector<std::int32_t>>;

/// The index in SaveValue of the shape `Shape`.
template <class Shape>
inline constexpr std::size_t kShapeIndex = std::variant_size_v<SaveValue>;  // not a shape
template <>
inline constexpr std::size_t kShapeIndex<std::int32_t> = 0;
template <>
inline constexpr std::size_t kShapeIndex<bool> = 1;
template <>
inline constexpr std::size_t kShapeIndex<std::vector<bool>> = 2;
template <>
inline constexpr std::size_t kShapeIndex<std::vector<std::int32_t>> = 3;

/// The shape of a value, for messages ("integer", "boolean", "boolean array", "integer array").
std::string shapeName(const SaveValue& value);
/// The name of the shape of index `shape` in SaveValue.
std::string shapeName(std::size_t shape);

/// The value as the save inspector writes it: "120", "true", "true,false,false".
std::string formatSaveValue(const SaveValue& value);

}  // namespace game
