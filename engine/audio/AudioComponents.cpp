/*
 * Makes the AudioSource type known to the shared component registry under its own type.
 */
#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void RegisterAudioComponents() {
  ComponentRegistry::Instance().Register<AudioSource>();
}

}  // namespace engine
