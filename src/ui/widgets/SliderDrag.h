#pragma once

#include <memory>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace engine {
class Slider;
}

namespace Game {

// Reports the end of a drag on the slider of the same object: when the finger is lifted
// over the slider, EndDrag is raised with the slider's value.
class SliderDrag : public engine::Component {
  VELMOTH_COMPONENT(SliderDrag)
 public:
  // EndSliderDragEventHandler: the slider's value when the finger was lifted.
  engine::Event<float> EndDrag;

  void Awake() override;
  // The value of the slider on the same object; 0 without one.
  float SliderValue() const;

 private:
  engine::Slider* _slider = nullptr;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Game
