/*
 * Forwards the world's pause and quit events to the store, keeping both listener ids for the
 * destructor, which still needs the world alive.
 */
#include "engine/host/PreferencesLink.h"

#include "engine/prefs/Preferences.h"
#include "engine/scene/World.h"

namespace engine {

PreferencesLink::PreferencesLink(World& world, Preferences& prefs) : _world(world) {
  // The listeners hold prefs by reference, so it must outlive them.
  _paused = world.ApplicationPaused.Subscribe(
      [&prefs](bool paused) { prefs.OnApplicationPause(paused); });
  _quitting = world.ApplicationQuitting.Subscribe([&prefs] { prefs.OnApplicationQuit(); });
}

PreferencesLink::~PreferencesLink() {
  _world.ApplicationPaused.Unsubscribe(_paused);
  _world.ApplicationQuitting.Unsubscribe(_quitting);
}

}  // namespace engine
