#pragma once
// Quality presets selected by index.

namespace platform {

class QualitySettings {
public:
};

}  // namespace platform
