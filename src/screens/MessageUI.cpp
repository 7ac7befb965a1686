#include "src/screens/MessageUI.h"

#include "engine/canvas/Text.h"
#include "engine/scene/FieldVisitor.h"
#include "src/screens/ScreenTap.h"

namespace Game {

void MessageUI::Fields(engine::FieldVisitor& v) {
  v.Ref("textMessage", _textMessage);
  v.Ref("textButton", _textButton);
}

void MessageUI::Handlers(engine::HandlerRegistry& registry) {
  UIController::Handlers(registry);
  registry.Add("TouchedClose", this, &MessageUI::TouchedClose);
}

void MessageUI::Setup(const std::string& message, const std::string& buttonName) {
  if (_textMessage) _textMessage->SetText(message);
  if (_textButton) _textButton->SetText(buttonName);
}

void MessageUI::TouchedClose() {
  if (!Screens::TapIfOpen(*this)) return;
  Close();
  if (auto run = OnClose) run();
}

}  // namespace Game
