#pragma once
// A fault in the game's content (scene files, templates): stops that load with one message that
// names the file, the object and the field.
#include <stdexcept>
#include <string>

namespace platform {

class ContentError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform
