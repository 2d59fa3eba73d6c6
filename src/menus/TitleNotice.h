#pragma once
// A line on the title screen that tells the player, once, that progress will not be kept. What it
// tells comes from one of two places:
//   - frontEnd: the line the front end has to say (AppInfo::notice: a browser that keeps no
//     saves, say), shown in the label's text; a new line from the front end is told too;
//   - saveFailure: the save store reports a value that did not reach its file (a full disk, a
//     saves folder that cannot be written); the label keeps its own text.
// The label stays hidden until there is something untold, and once shown stays up as long as the
// screen is. The player counts as told once it has been up two seconds, so that a title left at
// once (the title of a first launch, which goes straight to the intro) does not use up the
// telling; after that, later titles keep it hidden for the rest of the run.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/ui/UiControls.h"

namespace game {

enum class NoticeSource : std::uint8_t { FrontEnd, SaveFailure };
std::span<const std::string_view> enumNames(NoticeSource);

class TitleNotice : public platform::Component {
  public:
    QUORVANE_COMPONENT(TitleNotice)

    /// Where the line comes from (above).
    NoticeSource tells = NoticeSource::FrontEnd;
    /// The line, set in the scene; none: the text on this component's own object.
    platform::Handle<platform::Text> label;

    /// Seconds the line must be up before the player counts as told.
    static constexpr float kSecondsToTell = 2.0f;

    void fields(platform::FieldVisitor& f) override;
    void onCreate() override;
    void onSceneStart() override { showWhenUntold(); }
    void onFrame(float dt) override;

  private:
    platform::Text* line() const;
    void showWhenUntold();
};

}  // namespace game
