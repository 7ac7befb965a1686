#include "engine/input/TextInput.h"

#include "engine/core/Assert.h"
#include "engine/scene/World.h"

namespace engine {

TextInput::TextInput(World&) {}

void TextInput::Push(TextInputEvent event) {
  _queue.push_back(std::move(event));
}

void TextInput::OnInput() {
  _frame.clear();
  // Text typed while nothing had the focus belongs to nobody; keeping it would hand it to
  // the next field that takes the focus.
  if (Active()) _frame = std::move(_queue);
  _queue.clear();
}

TextInput& TextInput::Current() {
  World* w = World::Current();
  VELMOTH_ASSERT(w, "TextInput::Current() without a world");
  return w->System<TextInput>();
}

}  // namespace engine
