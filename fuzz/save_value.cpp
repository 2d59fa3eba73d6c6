// Fuzzes the value parser of `quorvane save set KEY VALUE`: the first byte picks the key, the rest
// is the value text. A refusal gives its reason; an accepted value has the key's shape and reads
// back the same from its own text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "save/SaveCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto& keys = game::saveKeys();
    const std::string key(keys[data[0] % keys.size()]);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string why;
    const auto value = game::parseSaveValue(key, text, why);
    if (!value) {
        if (why.empty()) std::abort();
        return 0;
    }
    std::string again;
    const auto reread = game::parseSaveValue(key, game::formatSaveValue(*value), again);
    if (!reread || *reread != *value) std::abort();
    return 0;
}
