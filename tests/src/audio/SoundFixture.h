#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/haptics/HapticDevice.h"
#include "engine/haptics/HapticsSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "src/audio/SoundManager.h"

namespace audio_test {

struct RumbleCall {
  float Strength;
  int Milliseconds;
};

// Records the rumbles the sound manager asks for.
class RecordingHaptics : public engine::HapticDevice {
 public:
  explicit RecordingHaptics(std::vector<RumbleCall>& log) : _log(log) {}
  engine::Status Open() override { return {}; }
  void Close() override {}
  engine::Status Rumble(float strength, int milliseconds) override {
    _log.push_back({strength, milliseconds});
    return {};
  }
  const char* Name() const override { return "recording"; }

 private:
  std::vector<RumbleCall>& _log;
};

// A steady tone of `seconds`, named so tests can tell which clip a source plays.
inline std::shared_ptr<const engine::AudioClip> Tone(double seconds, std::string name,
                                                     float level = 0.5f) {
  const int rate = 22050;
  std::vector<float> samples(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = level * std::sin(2 * 3.14159265f * 441 * static_cast<float>(i) / rate);
  return std::make_shared<engine::AudioClip>(std::move(samples), rate, 1, std::move(name));
}

// The sound manager's view for tests: a manager on a root object of `world`, what its
// sources play and what the mixer puts out.
class SoundProbe {
 public:
  explicit SoundProbe(engine::World& world) : _world(world) {}

  Game::SoundManager& MakeManager() {
    auto* object = _world.CreateObject("SoundManager");
    return *object->AddComponent<Game::SoundManager>();
  }

  // The clip names of the sources playing now, in start order ("-" for no clip).
  static std::vector<std::string> PlayingClips(const Game::SoundManager& manager) {
    std::vector<std::string> names;
    for (auto* source : manager.ActiveSources())
      if (source->IsPlaying()) names.push_back(source->Clip() ? source->Clip()->Name() : "-");
    return names;
  }

  // The loudest sample of the next `seconds` of the world's mixed output.
  float Peak(double seconds = 0.02) {
    auto& mixer = _world.System<engine::AudioSystem>().Mixer();
    std::vector<float> out(static_cast<size_t>(seconds * mixer.OutputRate()) * 2);
    mixer.Mix(out.data(), out.size() / 2);
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    return peak;
  }

 private:
  engine::World& _world;
};

}  // namespace audio_test
