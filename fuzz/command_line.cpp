// Fuzzes the command line: the input is split at NUL bytes into words. Every refusal gives its
// reason, and whatever is accepted lies within the options' documented ranges.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back() += static_cast<char>(data[i]);
    }
    const app::ParsedOptions parsed = app::parseOptions(words);
    if (!parsed.options) {
        if (parsed.error.empty()) std::abort();
        return 0;
    }
    const app::Options& o = *parsed.options;
    if (o.frames && *o.frames < 1) std::abort();
    if (o.scene && o.scene->empty()) std::abort();
    return 0;
}
