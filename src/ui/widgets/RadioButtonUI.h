#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/canvas/HandlerRegistry.h"
#include "engine/scene/Component.h"

namespace engine {
class UiImage;
struct Sprite;
}  // namespace engine

namespace Game {

// One page button of a RadioGroupUI, drawn with pictures: on, its icon shows
// "iconFrameOn" and its label "textOn"; off, the "...Off" pictures (sprite names). A
// Button on the object calls "Touched" (offered as a handler), which plays the tap sound
// and reports the button's Index through OnTouched.
class RadioButtonUI : public engine::Component, public engine::IHandlerTarget {
  VELMOTH_COMPONENT(RadioButtonUI)
 public:
  std::function<void(int)> OnTouched;
  int Index = 0;

  void Fields(engine::FieldVisitor& v) override;
  void Handlers(engine::HandlerRegistry& registry) override;

  // Replaces OnTouched.
  void Setup(std::function<void(int)> onTouched) { OnTouched = std::move(onTouched); }
  // Paints the button on or off; both images take their picture's natural size.
  void EnableButton(bool value);
  void Touched();

 private:
  void ResolveSprites();

  engine::UiImage* _icon = nullptr;
  engine::UiImage* _text = nullptr;
  std::string _iconFrameOnName, _iconFrameOffName, _textOnName, _textOffName;
  std::shared_ptr<engine::Sprite> _iconFrameOn, _iconFrameOff, _textOn, _textOff;
  bool _resolved = false;
};

}  // namespace Game
