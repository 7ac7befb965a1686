/*
 * Edits one line of text while the field holds the world's text focus. Update() takes the frame's
 * input events and passes them to Insert(), Backspace() or DeactivateInputField(); Insert() asks
 * Check() first, and accepted edits end in Changed(). The focus itself lives in TextInput, so
 * IsFocused() compares against it instead of keeping a flag here. State is brought up to date and
 * shown through Refresh() before handlers and listeners run, since they may call back into the
 * field.
 */
#include "engine/canvas/InputField.h"

#include <cmath>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/Text.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/TextInput.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

constexpr const char* kCaret = "|";

// The code points of UTF-8 text; false for bytes that are not well-formed UTF-8 (overlong
// forms, surrogates and values past U+10FFFF included).
bool DecodeUtf8(std::string_view s, std::u32string& out) {
  out.clear();
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      cp = b & 0x07;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra and must lie inside the text, or the loop below
    // would read past its end.
    if (i + static_cast<size_t>(extra) >= s.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: for C3 A9 the lead gives 3, and (3 << 6) | 0x29 is
      // U+00E9.
      cp = (cp << 6) | (c & 0x3F);
    }
    // The smallest code point that needs each sequence length. C1 81 decodes to 0x41, below 0x80,
    // so it is refused as overlong.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

// The number of code points of well-formed UTF-8 (the bytes that start one).
int32_t CountCodePoints(std::string_view s) {
  int32_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

void InputField::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v.Ref("textComponent", TextComponent);
  v.Ref("placeholder", Placeholder);
  v.Enum("contentType", Content);
  v.Field("characterLimit", CharacterLimit);
  v.Field("caretBlinkRate", CaretBlinkRate);
  // Read straight into the field, so loading a stored text raises no change event; Awake() puts it
  // on screen.
  v.Field("text", _text);
  v.Field("onValueChanged", OnValueChangedHandler);
  v.Field("onEndEdit", OnEndEditHandler);
}

void InputField::Awake() {
  Selectable::Awake();
  if (CharacterLimit < 0) {
    Log::Error("InputField on '{}': characterLimit {} is below 0; no limit", Object().Name(),
               CharacterLimit);
    CharacterLimit = 0;
  }
  // The text shows as typed: a "<b>" the player types is text, not a tag.
  if (TextComponent) TextComponent->RichText = false;
  Refresh();
}

void InputField::Start() {
  if (_bound) return;
  if (Status s = BindHandlers(); !s) Log::Error("{}", s.ErrorMessage());
}

// Marks the field bound before resolving, so Start() does not try, and log, a second time after a
// failure. The first name that cannot be resolved ends the loop with its error.
Status InputField::BindHandlers() {
  _bound = true;
  _onValueChanged = nullptr;
  _onEndEdit = nullptr;
  for (auto [field, name, out] :
       {std::tuple{"onValueChanged", &OnValueChangedHandler, &_onValueChanged},
        std::tuple{"onEndEdit", &OnEndEditHandler, &_onEndEdit}}) {
    if (name->empty()) continue;
    auto result = HandlerRegistry::Resolve(*this, field, *name);
    if (!result) return Status::Fail(result.ErrorMessage());
    *out = std::move(result).Value();
  }
  return {};
}

bool InputField::IsFocused() const {
  TextInput* input = GetWorld().FindSystem<TextInput>();
  return input && input->Focus() == this;
}

void InputField::ActivateInputField() {
  if (IsFocused() || !IsActiveAndEnabled() || !IsInteractable()) return;
  TextInput& input = GetWorld().System<TextInput>();
  // One field edits at a time: the one that had the focus ends its edit first.
  if (auto* other = dynamic_cast<InputField*>(input.Focus())) other->DeactivateInputField();
  input.SetFocus(this);
  // Restarting the blink shows the caret at once.
  _blinkStart = GetWorld().GetTime().UnscaledTime;
  Refresh();
}

// The focus is dropped before the handlers run, so one that calls this again returns at the first
// line and the end of the edit is not raised twice.
void InputField::DeactivateInputField() {
  if (!IsFocused()) return;
  GetWorld().System<TextInput>().SetFocus(nullptr);
  Refresh();
  if (_onEndEdit) _onEndEdit(HandlerArg{});
  OnEndEdit.Invoke(_text);
}

void InputField::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  ActivateInputField();
}

void InputField::Update() {
  if (!IsFocused()) return;
  // Tested before the frame's events, so text arriving together with a touch elsewhere is not
  // inserted.
  if (TouchBeganOffField()) {
    DeactivateInputField();
    return;
  }
  // Copied: a handler may end the edit (or take the focus elsewhere) mid-way, after which
  // the rest of the frame's input is not this field's.
  const std::vector<TextInputEvent> events = GetWorld().System<TextInput>().FrameEvents();
  for (const TextInputEvent& event : events) {
    if (!IsFocused()) break;
    switch (event.Type) {
      case TextInputEvent::Kind::Text:
        Insert(event.Text);
        break;
      case TextInputEvent::Kind::Backspace:
        Backspace();
        break;
      case TextInputEvent::Kind::Submit:
        DeactivateInputField();
        break;
    }
  }
  // Runs even in a frame without input, because the blinking caret is part of the displayed text.
  Refresh();
}

// Looks at touches in their first frame, so one that is still held after giving the focus does not
// end the edit. With no event system nothing can be hit, and any new touch counts as off the
// field.
bool InputField::TouchBeganOffField() const {
  Input* input = GetWorld().FindSystem<Input>();
  if (!input) return false;
  EventSystem* events = EventSystem::Current(GetWorld());
  for (int i = 0; i < input->TouchCount(); ++i) {
    const Touch& touch = input->GetTouch(i);
    if (touch.Phase != TouchPhase::Began) continue;
    Graphic* hit = events ? events->Raycast(touch.Position) : nullptr;
    if (!hit || !hit->GetTransform().IsChildOf(&GetTransform())) return true;
  }
  return false;
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  DeactivateInputField();
}

// Clears the focus without raising the end-of-edit events, so TextInput is not left pointing at a
// destroyed field.
void InputField::OnDestroy() {
  if (IsFocused()) GetWorld().System<TextInput>().SetFocus(nullptr);
}

// Tests against the current text without changing it. Characters are judged before the length, so
// a piece that breaks both rules is reported as NotAllowed.
std::optional<InputRefusalReason> InputField::Check(std::string_view input) const {
  std::u32string codePoints;
  if (!DecodeUtf8(input, codePoints)) return InputRefusalReason::NotAllowed;
  const int32_t length = Length();
  for (size_t i = 0; i < codePoints.size(); ++i) {
    const char32_t c = codePoints[i];
    bool allowed = false;
    switch (Content) {
      case ContentType::Standard:
        // Control characters (tabs, line breaks, escapes) have no place in one line.
        allowed = c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0);
        break;
      case ContentType::Digits:
        allowed = c >= U'0' && c <= U'9';
        break;
      case ContentType::IntegerNumber:
        // The minus must open both the piece and the text: "-5" fits an empty field, but is
        // refused after "1", as "5-" is anywhere.
        allowed = (c >= U'0' && c <= U'9') || (c == U'-' && length == 0 && i == 0);
        break;
    }
    if (!allowed) return InputRefusalReason::NotAllowed;
  }
  // Added in 64 bits so the sum cannot overflow. With a limit of 10 and 8 characters present, a
  // paste of 3 makes 11 and is refused.
  if (CharacterLimit > 0 &&
      static_cast<int64_t>(length) + static_cast<int64_t>(codePoints.size()) > CharacterLimit)
    return InputRefusalReason::TooLong;
  return std::nullopt;
}

void InputField::Insert(const std::string& input) {
  if (input.empty()) return;
  if (auto reason = Check(input)) {
    // Stored before the event, so a listener can already read it through LastRefusal().
    _lastRefusal = InputRefusal{*reason, input};
    OnRefused.Invoke(*_lastRefusal);
    return;
  }
  _text += input;
  Changed();
}

void InputField::Backspace() {
  if (_text.empty()) return;
  // Back over the continuation bytes to the start of the last code point.
  size_t end = _text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(_text[end]) & 0xC0) == 0x80) --end;
  // For the bytes 61 C3 A9 the scan stops at index 1, and erasing from there leaves "a" and no
  // broken half.
  _text.erase(end);
  Changed();
}

void InputField::Changed() {
  _lastRefusal.reset();
  _blinkStart = GetWorld().GetTime().UnscaledTime;
  Refresh();
  if (_onValueChanged) _onValueChanged(HandlerArg{});
  OnValueChanged.Invoke(_text);
}

void InputField::SetText(std::string text) {
  // An equal text stops here, so a listener that writes the same value back does not start an
  // endless round of events.
  if (text == _text) return;
  _text = std::move(text);
  Refresh();
  if (_onValueChanged) _onValueChanged(HandlerArg{});
  OnValueChanged.Invoke(_text);
}

int32_t InputField::Length() const {
  return CountCodePoints(_text);
}

bool InputField::CaretVisible() const {
  if (!IsFocused()) return false;
  if (CaretBlinkRate <= 0) return true;
  const double since = GetWorld().GetTime().UnscaledTime - _blinkStart;
  // A full cycle is twice the rate. At 0.5, 1.3 seconds leave 0.3 and the caret shows; 1.7 leave
  // 0.7 and it is hidden.
  return std::fmod(since, 2.0 * CaretBlinkRate) < CaretBlinkRate;
}

std::string InputField::DisplayText() const {
  // The caret is added to a copy, so it does not reach GetText(), the length or the listeners.
  return CaretVisible() ? _text + kCaret : _text;
}

void InputField::Refresh() {
  if (TextComponent) TextComponent->SetText(DisplayText());
  if (Placeholder) Placeholder->SetEnabled(_text.empty() && !IsFocused());
}

}  // namespace engine
