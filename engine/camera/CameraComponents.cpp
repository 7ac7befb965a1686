/*
 * Makes the Camera type known to the shared component registry under its own type.
 */
#include "engine/camera/CameraComponents.h"

#include "engine/camera/Camera.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void RegisterCameraComponents() {
  ComponentRegistry::Instance().Register<Camera>();
}

}  // namespace engine
