#include "src/screens/CheatField.h"

#include "engine/canvas/Text.h"
#include "engine/scene/FieldVisitor.h"

namespace Game {

void CheatField::Fields(engine::FieldVisitor& v) {
  v.Ref("text", _text);
}

void CheatField::SetText(std::string text) {
  _value = std::move(text);
  if (_text) _text->SetText(_value);
}

void CheatField::EndEdit(std::string typed) {
  SetText(std::move(typed));
  if (auto run = OnEndEdit) run(_value);
}

}  // namespace Game
