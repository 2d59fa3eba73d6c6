#pragma once
// Input gathered by the front end (pointers, keys, gamepad) for the UI to route each frame.

namespace platform {

class Input {
public:
};

}  // namespace platform
