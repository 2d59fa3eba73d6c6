#pragma once
// Quality presets selected by index. The engine only keeps the list and the current index; the
// front end reads what the current preset asks of its drawing.
#include <string>
#include <vector>

namespace platform {

/// What one preset changes in the drawing.
struct QualityPreset {
    std::string name;
    float particleScale = 1.0f;  ///< fraction of each effect's particle count that is drawn
    bool trails = true;          ///< draw trail renderers
    bool glow = true;            ///< additive glow on particles and trails
    float starDensity = 1.0f;    ///< fraction of the background stars drawn
};

class QualitySettings {
  public:
    /// Starts with "Low" (0), "Medium" (1) and "High" (2), on "High".
    QualitySettings();

    const std::vector<QualityPreset>& presets() const { return presets_; }
    /// Replaces the list (an empty one is ignored); the current index is kept when still valid, else the last
    /// preset.
    void setPresets(std::vector<QualityPreset> presets);

    int currentIndex() const { return current_; }
    const QualityPreset& current() const { return presets_[static_cast<std::size_t>(current_)]; }
    /// Switches at once; an index outside the list is clamped into it.
    void setCurrentIndex(int index);

  private:
    std::vector<QualityPreset> presets_;
    int current_ = 0;
};

}  // namespace platform
