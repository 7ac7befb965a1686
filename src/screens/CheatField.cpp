#include "src/screens/CheatField.h"

#include "engine/canvas/InputField.h"
#include "engine/canvas/Text.h"
#include "engine/scene/FieldVisitor.h"
#include "src/screens/CheatNumber.h"

namespace Game {

void CheatField::Fields(engine::FieldVisitor& v) {
  v.Ref("text", _text);
  v.Ref("input", _input);
}

void CheatField::Awake() {
  if (!_input) return;
  // The number rules are CheatNumber's, whatever the template says: a field that took a
  // letter or a twelfth character would only be turned away at the end of the edit.
  _input->Content = engine::InputField::ContentType::IntegerNumber;
  _input->CharacterLimit = static_cast<int32_t>(CheatNumber::MaxLength);
  std::weak_ptr<bool> alive = _alive;
  _input->OnEndEdit.Subscribe([this, alive](const std::string& typed) {
    if (!alive.expired()) EndEdit(typed);
  });
  _input->OnRefused.Subscribe([this, alive](const engine::InputRefusal& refusal) {
    if (alive.expired()) return;
    const char* why = refusal.Reason == engine::InputRefusalReason::TooLong
                          ? CheatNumber::TooLong
                          : CheatNumber::NotANumber;
    if (auto run = OnRefused) run(why);
  });
}

void CheatField::SetText(std::string text) {
  _value = std::move(text);
  // The input draws its own text (with the caret) into the text component.
  if (_input)
    _input->SetText(_value);
  else if (_text)
    _text->SetText(_value);
}

void CheatField::EndEdit(std::string typed) {
  SetText(std::move(typed));
  if (auto run = OnEndEdit) run(_value);
}

}  // namespace Game
