#pragma once

#include "src/ui/UIController.h"

namespace engine {
class Text;
}

namespace Game {

// The loading screen ("LoadingUI"): a "Loading..." notice over everything, on layer 1. It
// has no behaviour of its own: the game flow keeps one instance in the scene, shows it with
// ShowUIOnTop(instance, 1) and hides it with ReleaseUI(instance, false), so it is only
// deactivated, never destroyed. Field "textLoading". Main thread only.
class LoadingUI : public Velmoth::Common::UI::UIController {
  VELMOTH_COMPONENT(LoadingUI)
 public:
  static constexpr const char* Name = "LoadingUI";
  static constexpr int Layer = 1;

  void Fields(engine::FieldVisitor& v) override;

 private:
  engine::Text* _textLoading = nullptr;
};

}  // namespace Game
