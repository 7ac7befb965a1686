#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

// A sound in memory: interleaved float samples in [-1, 1] at its own rate. Immutable once
// made, so the mixer's thread and the main thread share it through a shared_ptr.
class AudioClip {
 public:
  AudioClip(std::vector<float> samples, int sampleRate, int channels, std::string name = {});

  // Reads a RIFF WAVE file: PCM 8, 16, 24 or 32 bit, or 32-bit float; any channel count.
  static Result<std::shared_ptr<const AudioClip>> LoadWav(const std::string& path);
  // The same from bytes in memory; `name` appears in errors.
  static Result<std::shared_ptr<const AudioClip>> FromWav(std::span<const uint8_t> bytes,
                                                          const std::string& name);

  const std::string& Name() const { return _name; }
  int SampleRate() const { return _sampleRate; }
  int Channels() const { return _channels; }
  size_t Frames() const { return _samples.size() / static_cast<size_t>(_channels); }
  double LengthSeconds() const { return static_cast<double>(Frames()) / _sampleRate; }
  // Sample of `channel` at `frame`; channels past the clip's last repeat the last one.
  float Sample(size_t frame, int channel) const {
    return _samples[frame * static_cast<size_t>(_channels) +
                    static_cast<size_t>(channel < _channels ? channel : _channels - 1)];
  }

 private:
  std::vector<float> _samples;
  int _sampleRate;
  int _channels;
  std::string _name;
};

}  // namespace engine
