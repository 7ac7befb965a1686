/*
 * Applies a single scale-down in Start.
 */
#include "src/util/TransformScaler.h"

#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace Game {

void TransformScaler::Start() {
  const engine::World& world = GetWorld();
  // The casts keep the fraction: 2340 / 1080 is about 2.17 and shrinks, 1920 / 1080 about 1.78 and
  // does not.
  float ratio = static_cast<float>(world.ScreenHeight()) / static_cast<float>(world.ScreenWidth());
  if (ratio > 1.9f) GetTransform().SetLocalScale(GetTransform().LocalScale() * 0.93f);
}

}  // namespace Game
