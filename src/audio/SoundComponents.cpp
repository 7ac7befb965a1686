#include "src/audio/SoundComponents.h"

#include "engine/audio/AudioComponents.h"
#include "engine/scene/ComponentRegistry.h"
#include "src/audio/SoundManager.h"

namespace Game {

void RegisterSoundComponents() {
  engine::RegisterAudioComponents();
  engine::ComponentRegistry::Instance().Register<SoundManager>();
}

}  // namespace Game
