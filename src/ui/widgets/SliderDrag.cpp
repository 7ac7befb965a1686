/*
 * Passes on the end of a drag as this component's own event, with the value read from the slider
 * at that moment.
 */
#include "src/ui/widgets/SliderDrag.h"

#include "engine/canvas/Slider.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

namespace Game {

void SliderDrag::Awake() {
  _slider = GetComponent<engine::Slider>();
  if (!_slider) {
    engine::Log::Error("{}: SliderDrag needs a Slider on its object", Object().Name());
    return;
  }
  // This component may be removed while the slider stays.
  std::weak_ptr<bool> alive = _alive;
  // `_alive` dies with this component, so the weak pointer has expired by then and the listener
  // left on the slider does nothing.
  _slider->EndDrag.Subscribe([this, alive](float) {
    if (!alive.expired()) EndDrag.Invoke(SliderValue());
  });
}

float SliderDrag::SliderValue() const {
  return _slider ? _slider->Value() : 0.0f;
}

}  // namespace Game
