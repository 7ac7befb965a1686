/*
 * Adjusts the orthographic size once, in Awake.
 */
#include "src/util/PortraitCamera.h"

#include "engine/camera/Camera.h"

namespace Game {

void PortraitCamera::Awake() {
  auto* camera = GetComponent<engine::Camera>();
  if (!camera) return;
  float aspect = camera->Aspect();
  // Aspect 0.5 gives size 7.2, thus 14.4 units high and 7.2 across.
  if (aspect < 0.5625f) camera->OrthographicSize = 720 / aspect * 0.5f / 100;
}

}  // namespace Game
