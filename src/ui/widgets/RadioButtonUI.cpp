/*
 * Paints a picture button in its on or off state and passes its touches on. The sprite names read
 * as fields are turned into sprites on the first EnableButton, and later paints choose from those.
 * A touch changes no picture here: Touched reports Index, and the owner decides which buttons to
 * repaint.
 */
#include "src/ui/widgets/RadioButtonUI.h"

#include "engine/canvas/SpriteCatalog.h"
#include "engine/canvas/UiImage.h"
#include "engine/scene/FieldVisitor.h"
#include "src/ui/widgets/UITapSound.h"

namespace Game {

void RadioButtonUI::Fields(engine::FieldVisitor& v) {
  v.Ref("icon", _icon);
  v.Ref("text", _text);
  v.Field("iconFrameOn", _iconFrameOnName);
  v.Field("iconFrameOff", _iconFrameOffName);
  v.Field("textOn", _textOnName);
  v.Field("textOff", _textOffName);
  v.Field("index", Index);
}

void RadioButtonUI::Handlers(engine::HandlerRegistry& registry) {
  registry.Add("Touched", this, &RadioButtonUI::Touched);
}

// The group paints its buttons from its own Awake, which may come before theirs.
void RadioButtonUI::ResolveSprites() {
  // The flag is set whatever the lookups give, so a name that finds no sprite is not looked up
  // again.
  if (_resolved) return;
  _resolved = true;
  auto find = [](const std::string& name) {
    return name.empty() ? nullptr : engine::SpriteCatalog::Find(name);
  };
  _iconFrameOn = find(_iconFrameOnName);
  _iconFrameOff = find(_iconFrameOffName);
  _textOn = find(_textOnName);
  _textOff = find(_textOffName);
}

void RadioButtonUI::EnableButton(bool value) {
  ResolveSprites();
  if (_icon) {
    _icon->SetSprite(value ? _iconFrameOn : _iconFrameOff);
    _icon->SetNativeSize();
  }
  if (_text) {
    _text->SetSprite(value ? _textOn : _textOff);
    _text->SetNativeSize();
  }
}

void RadioButtonUI::Touched() {
  UITapSound::Play();
  if (OnTouched) OnTouched(Index);
}

}  // namespace Game
