#include "src/screens/QuitUI.h"

#include "src/screens/ScreenTap.h"

namespace Game {

void QuitUI::Handlers(engine::HandlerRegistry& registry) {
  UIController::Handlers(registry);
  registry.Add("TouchedYes", this, &QuitUI::TouchedYes);
  registry.Add("TouchedNo", this, &QuitUI::TouchedNo);
}

void QuitUI::Setup(std::function<void()> onYes, std::function<void()> onNo) {
  _onYes = std::move(onYes);
  _onNo = std::move(onNo);
}

void QuitUI::TouchedYes() {
  Answer(_onYes);
}

void QuitUI::TouchedNo() {
  Answer(_onNo);
}

void QuitUI::Answer(const std::function<void()>& action) {
  if (!Screens::TapIfOpen(*this)) return;
  Close();
  // A copy: the action may show other screens, and this one is already on its way out.
  if (auto run = action) run();
}

}  // namespace Game
