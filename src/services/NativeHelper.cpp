/*
 * Converts the screen's DPI to a scale: 240 DPI gives 1.5.
 */
#include "src/services/NativeHelper.h"

#include "engine/scene/World.h"

namespace Velmoth::GameOps {

float NativeHelper::GetDeviceNativeScale() {
  return engine::Screen::Dpi() / kDpiPerDensityUnit;
}

}  // namespace Velmoth::GameOps
