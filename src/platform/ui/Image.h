#pragma once
// An image: a coloured shape or a named picture filling its object's UiRect, drawn by the front
// end in hierarchy order with its colour's alpha times the enclosing panel groups' alpha.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/Color.h"
#include "platform/core/SceneObject.h"

namespace platform {

/// What an image draws when it has no picture.
enum class ImageShape : std::uint8_t { Rectangle, Circle };
std::span<const std::string_view> enumNames(ImageShape);

/// A coloured shape or a named picture filling its UiRect.
class Image : public Component {
  public:
    QUORVANE_COMPONENT(Image)

    Color color = Color::white();
    ImageShape shape = ImageShape::Rectangle;
    /// Name of a picture the front end knows (a ship, an icon); empty: draw `shape` in `color`.
    /// A picture is tinted by `color`.
    std::string picture;
    /// True: a press on the image stops here instead of reaching what lies beneath.
    bool catchesInput = false;

    void fields(FieldVisitor& f) override;
};

}  // namespace platform
