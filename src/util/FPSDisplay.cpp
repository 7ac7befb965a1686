/*
 * Smooths the frame time in Update, and Text derives both its numbers from that one field.
 */
#include "src/util/FPSDisplay.h"

#include <fmt/format.h>

#include "engine/scene/Time.h"

namespace Game {

void FPSDisplay::Update() {
  // Closes a tenth of the gap each frame: from 0.020, one frame of 0.030 gives 0.021.
  deltaTime += (engine::Time::UnscaledDeltaTime() - deltaTime) * 0.1f;
}

std::string FPSDisplay::Text() const {
  return fmt::format("{:.1f} ms ({:.0f} fps)", deltaTime * 1000.0f, 1.0f / deltaTime);
}

engine::ScreenRect FPSDisplay::OverlayRect() const {
  const engine::World& world = GetWorld();
  return {0, 0, static_cast<float>(world.ScreenWidth()),
          static_cast<float>(world.ScreenHeight() * 2 / 100)};
}

int FPSDisplay::FontSize() const {
  return GetWorld().ScreenHeight() * 2 / 80;
}

}  // namespace Game
