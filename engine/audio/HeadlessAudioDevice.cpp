#include <algorithm>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

Status HeadlessAudioDevice::Open(AudioMixer& mixer) {
  _mixer = &mixer;
  _owed = 0;
  return {};
}

void HeadlessAudioDevice::Pump(float unscaledDeltaTime) {
  if (!_mixer || unscaledDeltaTime <= 0) return;
  _owed += static_cast<double>(unscaledDeltaTime) * _mixer->OutputRate();
  // A long stall (a debugger, a slow first frame) counts for one second at most.
  _owed = std::min(_owed, static_cast<double>(_mixer->OutputRate()));
  const auto frames = static_cast<size_t>(_owed);
  _owed -= static_cast<double>(frames);
  static thread_local std::vector<float> scratch;
  scratch.resize(frames * 2);
  if (frames > 0) _mixer->Mix(scratch.data(), frames);
}

}  // namespace engine
