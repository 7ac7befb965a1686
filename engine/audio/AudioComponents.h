#pragma once

namespace engine {

// Registers AudioSource with the ComponentRegistry, so templates can name it and live
// sources can be copied (pools of sources). Called at start-up by the program and by
// tests; repeat calls are harmless.
void RegisterAudioComponents();

}  // namespace engine
