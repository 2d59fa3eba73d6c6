/*
 * Turns stored values and their shapes into text for messages and for the save inspector.
 */
#include "save/SaveValue.h"

namespace game {

std::string shapeName(const SaveValue& value) {
    // The index is a std::size_t, so this picks the overload below.
    return shapeName(value.index());
}

std::string shapeName(std::size_t shape) {
    switch (shape) {
        case 0:
            return "integer";
        case 1:
            return "boolean";
        case 2:
            return "boolean array";
        default:
            return "integer array";
    }
}

std::string formatSaveValue(const SaveValue& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
    if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    std::string text;
    auto append = [&text](const std::string& item) {
        // No item is ever empty, so empty text means the first item, which takes no comma. An
        // empty array therefore gives an empty string.
        if (!text.empty()) text += ',';
        text += item;
    };
    if (const auto* flags = std::get_if<std::vector<bool>>(&value))
        for (bool flag : *flags) append(flag ? "true" : "false");
    else
        for (std::int32_t n : std::get<std::vector<std::int32_t>>(value)) append(std::to_string(n));
    return text;
}

}  // namespace game
