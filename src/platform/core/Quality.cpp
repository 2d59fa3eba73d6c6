#include "platform/core/Quality.h"

#include <algorithm>

namespace platform {

QualitySettings::QualitySettings()
    : presets_{{"Low", 0.25f, false, false, 0.3f},
               {"Medium", 0.6f, true, false, 0.6f},
               {"High", 1.0f, true, true, 1.0f}},
      current_(2) {}

void QualitySettings::setPresets(std::vector<QualityPreset> presets) {
    if (presets.empty()) return;  // the list is never empty, so current() always has a preset
    presets_ = std::move(presets);
    setCurrentIndex(current_);
}

void QualitySettings::setCurrentIndex(int index) {
    current_ = std::clamp(index, 0, static_cast<int>(presets_.size()) - 1);
}

}  // namespace platform
