// Fuzzes the save-file decoder with arbitrary bytes. Whatever it accepts must be one of the
// fixed layouts, so encoding the decoded value again must give back exactly the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "save/NrbfCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::string problem;
    const auto value = game::decodeNrbf(bytes, &problem);
    if (!value) {
        if (problem.empty()) std::abort();  // every refusal gives its reason
        return 0;
    }
    const std::vector<std::uint8_t> again = game::encodeNrbf(*value);
    if (again.size() != size || !std::equal(again.begin(), again.end(), bytes.begin())) std::abort();
    return 0;
}
