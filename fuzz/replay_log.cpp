// Fuzzes the input log reader that --replay uses: any bytes are a log or a refusal with its reason
// (naming the line), never a crash or a hang. A log taken holds only what a replay may feed the
// engine (finite positions, frame lengths live play can have, screens it can draw), and reads back
// the same from its own text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "autoplay/FrameTime.h"
#include "autoplay/InputLog.h"

namespace {

bool sameEvent(const app::InputEvent& a, const app::InputEvent& b) {
    return a.frame == b.frame && a.kind == b.kind && a.pointer == b.pointer && a.id == b.id &&
           a.action == b.action && a.down == b.down && a.value == b.value && a.seconds == b.seconds;
}

bool sameLog(const app::InputLog& a, const app::InputLog& b) {
    if (a.seed != b.seed || a.scene != b.scene || a.frameSeconds != b.frameSeconds || a.frames != b.frames ||
        a.endState != b.endState || a.startFiles.size() != b.startFiles.size() ||
        a.events.size() != b.events.size())
        return false;
    for (std::size_t i = 0; i < a.startFiles.size(); ++i)
        if (a.startFiles[i].name != b.startFiles[i].name || a.startFiles[i].bytes != b.startFiles[i].bytes)
            return false;
    for (std::size_t i = 0; i < a.events.size(); ++i)
        if (!sameEvent(a.events[i], b.events[i])) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto log = app::InputLog::parse(text, "fuzz.log", why);
    if (!log) {
        if (why.rfind("fuzz.log:", 0) != 0) std::abort();  // every refusal names the file and line
        return 0;
    }
    if (!(log->frameSeconds > 0.0) || log->frameSeconds > app::kMaxFrameSeconds || log->frames < 0)
        std::abort();
    int lastFrame = 0;
    for (const app::InputEvent& e : log->events) {
        if (e.frame < lastFrame || e.frame >= log->frames) std::abort();
        lastFrame = e.frame;
        if (!std::isfinite(e.value.x) || !std::isfinite(e.value.y)) std::abort();
        if (e.kind == app::InputEvent::Kind::FrameSeconds && !app::isLiveFrameLength(e.seconds)) std::abort();
        if (e.kind == app::InputEvent::Kind::Screen &&
            (e.value.x < 1 || e.value.y < 1 || e.value.x > app::kMaxScreenSide ||
             e.value.y > app::kMaxScreenSide))
            std::abort();
    }
    std::string again;
    const auto reread = app::InputLog::parse(log->text(), "fuzz.log", again);
    if (!reread || !sameLog(*log, *reread)) std::abort();
    return 0;
}
