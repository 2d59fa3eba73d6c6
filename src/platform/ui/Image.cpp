/*
 * Lists an image's fields and names its shapes; the names must stay in the enum's order, rectangle
 * first.
 */
#include "platform/ui/Image.h"

#include <array>

namespace platform {

std::span<const std::string_view> enumNames(ImageShape) {
    static constexpr std::array<std::string_view, 2> kNames{"rectangle", "circle"};
    return kNames;
}

void Image::fields(FieldVisitor& f) {
    f("color", color)("shape", shape)("picture", picture)("catchesInput", catchesInput);
}

}  // namespace platform
