/*
 * Holds the one shared player in a function-local static, which is built on first use whatever the
 * start-up order.
 */
#include "src/ui/widgets/UITapSound.h"

namespace Game {

namespace {
std::function<void()>& Player() {
  static std::function<void()> player;
  return player;
}
}  // namespace

void UITapSound::Set(std::function<void()> player) {
  Player() = std::move(player);
}

void UITapSound::Play() {
  if (Player()) Player()();
}

}  // namespace Game
