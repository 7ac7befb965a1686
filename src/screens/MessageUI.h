#pragma once

#include <functional>
#include <string>

#include "src/ui/UIController.h"

namespace engine {
class Text;
}

namespace Game {

// A one-button message ("MessageUI"), such as "Not enough coin!" with "OK". The button
// closes the screen (its controls stop at once) and runs OnClose right away; a second
// touch runs nothing. Made when shown, destroyed when released; main thread only.
class MessageUI : public Velmoth::Common::UI::UIController {
  VELMOTH_COMPONENT(MessageUI)
 public:
  static constexpr const char* Name = "MessageUI";

  // "textMessage", "textButton".
  void Fields(engine::FieldVisitor& v) override;
  void Handlers(engine::HandlerRegistry& registry) override;

  // Writes the message and the button's caption.
  void Setup(const std::string& message, const std::string& buttonName);
  void TouchedClose();

  // Run by the button after the screen started closing; may be empty.
  std::function<void()> OnClose;

 private:
  engine::Text* _textMessage = nullptr;
  engine::Text* _textButton = nullptr;
};

}  // namespace Game
