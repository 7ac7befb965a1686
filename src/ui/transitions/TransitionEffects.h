#pragma once

#include <string>

namespace engine {
class SceneObject;
}

namespace Velmoth::Common {

class ScreenOverlayQuad;

// Makes an effect object named `name` under the scene director on the overlay layer, with
// a quad that starts hidden or clear; null (with an error line) without a director.
engine::SceneObject* CreateOverlayEffect(const std::string& name, ScreenOverlayQuad*& quad);
// Takes the effect object away at once (it stops drawing this frame).
void DestroyOverlayEffect(engine::SceneObject*& object);

}  // namespace Velmoth::Common
