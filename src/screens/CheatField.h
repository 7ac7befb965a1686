#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Component.h"

namespace engine {
class InputField;
class Text;
}  // namespace engine

namespace Game {

// One number field of the cheat screen, the seam between the screen and the text input the
// player types into. The screen writes the stored value with SetText, hears the end of each
// edit through OnEndEdit (with the typed text) and input turned away while typing through
// OnRefused (with the words to show); it never sees the typing itself.
//
// The typing is an engine::InputField ("input"): at Awake the field gives it the rules of a
// CheatNumber (an integer, at most CheatNumber::MaxLength characters), routes its end of
// edit to EndEdit and its refusals to OnRefused ("Whole numbers only" for a character it
// does not take, "Too many digits" past the limit). SetText writes into it. Without an
// input the field shows its text in "text" and an edit arrives through EndEdit(typed) only.
// Main thread only.
class CheatField : public engine::Component {
  VELMOTH_COMPONENT(CheatField)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;

  // The field's content: the last value written with SetText or the last edit ended.
  const std::string& GetText() const { return _value; }
  // Shows `text` as the field's content (a stored value written back); raises nothing.
  void SetText(std::string text);
  // An edit ended with `typed` in the field: the field holds it and OnEndEdit hears it.
  void EndEdit(std::string typed);

  std::function<void(const std::string&)> OnEndEdit;
  // Typing the input turned away, with the words the screen shows for it.
  std::function<void(const std::string& why)> OnRefused;

 private:
  engine::Text* _text = nullptr;
  engine::InputField* _input = nullptr;
  std::string _value;
  // Lets the input's listeners tell whether this component still exists (the input may sit
  // on another object and outlive it).
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Game
