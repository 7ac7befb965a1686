#include "engine/audio/SdlAudioDevice.h"

#include <SDL.h>
#include <fmt/format.h>

#include "engine/audio/AudioMixer.h"

namespace engine {

Status SdlAudioDevice::Open(AudioMixer& mixer) {
  Close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return Status::Fail(fmt::format("SDL audio: cannot start ({})", SDL_GetError()));
  _mixer = &mixer;
  SDL_AudioSpec want{};
  want.freq = mixer.OutputRate();
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(_bufferFrames);
  want.callback = &SdlAudioDevice::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts to the hardware's format behind the callback.
  _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (_device == 0) {
    std::string error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _mixer = nullptr;
    return Status::Fail(fmt::format("SDL audio: cannot open the output device ({})", error));
  }
  SDL_PauseAudioDevice(_device, 0);
  return {};
}

void SdlAudioDevice::Close() {
  if (_device == 0) return;
  // Closing waits for a callback in progress, so the mixer is not touched afterwards.
  SDL_CloseAudioDevice(_device);
  _device = 0;
  _mixer = nullptr;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int bytes) {
  auto* device = static_cast<SdlAudioDevice*>(self);
  const size_t frames = static_cast<size_t>(bytes) / (2 * sizeof(float));
  device->_mixer->Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace engine
