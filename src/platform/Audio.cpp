#include "platform/Audio.h"

namespace platform {

void AudioMixer::advance(float) {}

}  // namespace platform
