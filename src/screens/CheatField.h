#pragma once

#include <functional>
#include <string>

#include "engine/scene/Component.h"

namespace engine {
class Text;
}

namespace Game {

// One number field of the cheat screen, the seam between the screen and whatever the
// player types into. The screen writes the stored value with SetText and hears the end of
// each edit through OnEndEdit, with the typed text; it never sees the typing itself. Today
// the field shows its text in "text" and an edit arrives through EndEdit(typed); a text
// input widget plugs in behind the same three members (its end-of-edit event calls
// EndEdit, SetText writes into it). Main thread only.
class CheatField : public engine::Component {
  VELMOTH_COMPONENT(CheatField)
 public:
  void Fields(engine::FieldVisitor& v) override;

  const std::string& GetText() const { return _value; }
  // Shows `text` as the field's content (a stored value written back); raises nothing.
  void SetText(std::string text);
  // An edit ended with `typed` in the field: the field holds it and OnEndEdit hears it.
  void EndEdit(std::string typed);

  std::function<void(const std::string&)> OnEndEdit;

 private:
  engine::Text* _text = nullptr;
  std::string _value;
};

}  // namespace Game
