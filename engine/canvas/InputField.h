#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/canvas/HandlerRegistry.h"
#include "engine/canvas/Selectable.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Event.h"
#include "engine/core/Result.h"

namespace engine {

class Text;
class Graphic;

// Why a text field turned input away.
enum class InputRefusalReason : int32_t {
  NotAllowed = 0,  // a character the field's content type does not take (or bad UTF-8)
  TooLong = 1,     // the text would pass the character limit
};

// Input a text field turned away, whole: the field's text stays as it was.
struct InputRefusal {
  InputRefusalReason Reason = InputRefusalReason::NotAllowed;
  std::string Input;  // what was refused, as it came
};

// A one-line text field on a canvas. A touch on it (while interactable) gives it the focus
// (TextInput::SetFocus), ending the edit of the field that had it; while focused it shows
// its text with a blinking caret at the end in `textComponent` and takes the world's text
// input each Update: text is inserted, Backspace removes the last character, Submit (Return)
// ends the edit, and so does a touch that begins anywhere off the field, or the field being
// disabled. The placeholder graphic shows while the text is empty and the field unfocused.
// The text component shows the text as typed (its rich-text tags are switched off).
//
// Each piece of input (a key, a paste, a composed word) is taken whole or refused whole,
// never cut or filtered: a piece holding a character the content type refuses is refused as
// NotAllowed, one that would make the text longer than `characterLimit` characters (0: no
// limit) as TooLong. A refusal raises OnRefused and stays in LastRefusal() until the next
// accepted edit, so the screen can say what happened. Characters are Unicode code points.
//
// Templates name handlers of the owning screen in "onValueChanged" and "onEndEdit" (no
// argument); code listens to OnValueChanged, OnEndEdit (the text) and OnRefused.
class InputField : public Selectable {
  VELMOTH_COMPONENT(InputField)
 public:
  enum class ContentType : int32_t {
    Standard = 0,       // any printable character
    Digits = 1,         // 0-9 only
    IntegerNumber = 2,  // 0-9, and one '-' as the first character
  };

  Text* TextComponent = nullptr;
  Graphic* Placeholder = nullptr;
  ContentType Content = ContentType::Standard;
  int32_t CharacterLimit = 0;
  // Seconds the caret is shown, then hidden, while focused (unscaled time).
  float CaretBlinkRate = 0.5f;
  std::string OnValueChangedHandler;
  std::string OnEndEditHandler;

  Event<const std::string&> OnValueChanged;
  Event<const std::string&> OnEndEdit;
  Event<const InputRefusal&> OnRefused;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnPointerDown(const PointerEventData& e) override;

  const std::string& GetText() const { return _text; }
  // Sets the text as the program gives it (a stored value written back), without the
  // content and length rules; raises OnValueChanged when it changed.
  void SetText(std::string text);

  bool IsFocused() const;
  // Takes the focus (as a touch does); nothing when not interactable or inactive.
  void ActivateInputField();
  // Ends the edit: drops the focus and raises OnEndEdit; nothing when not focused.
  void DeactivateInputField();

  // Whether `input` would be taken now, and why not.
  std::optional<InputRefusalReason> Check(std::string_view input) const;
  const std::optional<InputRefusal>& LastRefusal() const { return _lastRefusal; }
  // Characters (code points) in the text.
  int32_t Length() const;
  // Whether the caret is drawn now (focused and in the visible half of the blink).
  bool CaretVisible() const;
  // What textComponent shows: the text, and the caret while it is visible.
  std::string DisplayText() const;

  // Resolves the template handlers now; the error names the object and the handler.
  Status BindHandlers();

 private:
  void Insert(const std::string& input);
  void Backspace();
  void Changed();
  void Refresh();
  bool TouchBeganOffField() const;

  std::string _text;
  std::optional<InputRefusal> _lastRefusal;
  Handler _onValueChanged;
  Handler _onEndEdit;
  bool _bound = false;
  // When the caret blink last restarted, in the world's unscaled seconds.
  double _blinkStart = 0;
};

inline constexpr EnumName kInputFieldContentTypeNames[] = {
    {"Standard", 0}, {"Digits", 1}, {"IntegerNumber", 2}};
constexpr std::span<const EnumName> EnumNames(InputField::ContentType) {
  return kInputFieldContentTypeNames;
}

}  // namespace engine
