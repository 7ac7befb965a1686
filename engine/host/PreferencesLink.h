#pragma once

#include "engine/core/Event.h"

namespace engine {

class Preferences;
class World;

// Saves a preferences store when its world goes to the background or quits, as players
// expect of a game that is swiped away. The app makes one right after it opens the store
// and keeps it for as long as both live; destroying the link unsubscribes.
class PreferencesLink {
 public:
  PreferencesLink(World& world, Preferences& prefs);
  ~PreferencesLink();
  PreferencesLink(const PreferencesLink&) = delete;
  PreferencesLink& operator=(const PreferencesLink&) = delete;

 private:
  World& _world;
  ListenerId _paused = 0;
  ListenerId _quitting = 0;
};

}  // namespace engine
