#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"

namespace Game {

// One sound to play: its kind decides how the sound manager plays it (music loops at the
// music volume, effects play once at the effect volume) and which switch governs it.
struct AudioConfig {
  enum class AudioType { SFX = 0, BGM = 1 };

  AudioType Type = AudioType::SFX;
  std::shared_ptr<const engine::AudioClip> Clip;
};

}  // namespace Game
