#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/SceneRef.h"
#include "engine/scene/WorldSystem.h"

namespace engine {

class World;

// One piece of keyboard text input: text as typed, pasted or composed (UTF-8), or an
// editing key.
struct TextInputEvent {
  enum class Kind { Text, Backspace, Submit } Type = Kind::Text;
  std::string Text;
};

// The keyboard text of one world, for the text field that has the focus. The platform
// (engine/platform's event pump, from SDL's text input) or a test queues events as they
// come; the input step of the frame makes them this frame's events, which the focused
// field reads in its Update. While no field has the focus the events are dropped, and the
// platform keeps its text input (the on-screen keyboard on phones) off.
class TextInput : public WorldSystem {
 public:
  explicit TextInput(World& world);

  // Queue platform or test events; they take effect at the next input step.
  void Push(TextInputEvent event);
  void PushText(std::string utf8) { Push({TextInputEvent::Kind::Text, std::move(utf8)}); }
  void PushBackspace() { Push({TextInputEvent::Kind::Backspace, {}}); }
  void PushSubmit() { Push({TextInputEvent::Kind::Submit, {}}); }

  // The component that takes text now (a text field), or null; setting one asks the
  // platform to start its text input, clearing it to stop it.
  void SetFocus(Component* owner) { _focus = SceneRef<Component>(owner); }
  Component* Focus() const { return _focus.Get(); }
  // Whether a live component has the focus: what the platform's text input follows.
  bool Active() const { return _focus.Get() != nullptr; }

  // This frame's events, in the order they came.
  const std::vector<TextInputEvent>& FrameEvents() const { return _frame; }

  // The text input of World::Current(), created on first use.
  static TextInput& Current();

  void OnInput() override;

 private:
  std::vector<TextInputEvent> _queue;
  std::vector<TextInputEvent> _frame;
  SceneRef<Component> _focus;
};

}  // namespace engine
