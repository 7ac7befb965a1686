/*
 * Draws a toggle's value as one of two icon sprites. The base class keeps the value and calls
 * ShowState; this class supplies the pictures and can also change the background image.
 */
#include "src/ui/widgets/UIToggle.h"

#include "engine/canvas/SpriteCatalog.h"
#include "engine/canvas/UiImage.h"
#include "engine/scene/FieldVisitor.h"

namespace Velmoth::UI {

void UIToggle::Fields(engine::FieldVisitor& v) {
  v.Ref("optImage", _optImage);
  VisitToggleFields(v);
  v.Ref("icon", _icon);
  v.Field("spriteOn", _spriteOnName);
  v.Field("spriteOff", _spriteOffName);
}

void UIToggle::Awake() {
  if (!_spriteOnName.empty()) _spriteOn = engine::SpriteCatalog::Find(_spriteOnName);
  if (!_spriteOffName.empty()) _spriteOff = engine::SpriteCatalog::Find(_spriteOffName);
  // The base Awake ends in ShowState, so the sprites must be found before it runs.
  UIToggleBase::Awake();
}

void UIToggle::ShowState() {
  if (_icon) _icon->SetSprite(_isOn ? _spriteOn : _spriteOff);
}

void UIToggle::SetSpriteBackground(std::shared_ptr<engine::Sprite> sprite) {
  if (_optImage) _optImage->SetSprite(std::move(sprite));
}

void UIToggle::SetColor(const engine::Color& color) {
  if (_optImage) _optImage->SetColor(color);
}

}  // namespace Velmoth::UI
