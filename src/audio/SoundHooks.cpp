#include "src/audio/SoundHooks.h"

#include "src/audio/SoundManager.h"

namespace Game {

namespace {

template <auto Member, class... Args>
std::function<void(Args...)> Hook() {
  return [](Args... args) {
    if (SoundManager* manager = SoundManager::Instance()) (manager->*Member)(args...);
  };
}

}  // namespace

std::function<void()> SoundHooks::TapButton() {
  return Hook<&SoundManager::PlaySfxTapButton>();
}

std::function<void()> SoundHooks::AddedObject() {
  return Hook<&SoundManager::PlaySfxAddedObject>();
}

std::function<void()> SoundHooks::ThrowObject() {
  return Hook<&SoundManager::PlaySfxThrowObject>();
}

std::function<void(int)> SoundHooks::Combo() {
  return Hook<&SoundManager::PlaySfxCombo, int>();
}

std::function<void()> SoundHooks::LevelComplete() {
  return Hook<&SoundManager::PlaySfxLevelComplete>();
}

std::function<void()> SoundHooks::Vibrate() {
  return Hook<&SoundManager::PlayVibrate>();
}

}  // namespace Game
