#pragma once

#include <functional>

#include "src/ui/UIController.h"

namespace Game {

// A yes/no question ("QuitUI"), asked before a level is restarted. Either button closes
// the screen (its controls stop at once) and runs its action right away, not after the
// hide animation; only the first button touched counts. Made when shown, destroyed when
// released; main thread only.
class QuitUI : public Velmoth::Common::UI::UIController {
  VELMOTH_COMPONENT(QuitUI)
 public:
  static constexpr const char* Name = "QuitUI";

  void Handlers(engine::HandlerRegistry& registry) override;

  void Setup(std::function<void()> onYes, std::function<void()> onNo);
  void TouchedYes();
  void TouchedNo();

 private:
  void Answer(const std::function<void()>& action);

  std::function<void()> _onYes;
  std::function<void()> _onNo;
};

}  // namespace Game
