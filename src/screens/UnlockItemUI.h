#pragma once

#include <functional>

#include "engine/routine/Routine.h"
#include "engine/tween/Sequence.h"
#include "src/core/ResourceID.h"
#include "src/ui/UIController.h"

namespace engine {
class SceneObject;
class Text;
class UiImage;
}  // namespace engine

namespace Game {

// Presents a newly unlocked booster ("UnlockItemUI"): its icon, name and description from
// the resource records (ScreenContext). The OK button appears after 1.5 s and pulses; a
// touch of it closes the screen and runs onOK, and without a touch the screen confirms
// itself 4.8 s after it opened. Either way onOK runs once: closing stops the screen's timed
// steps and its controls. The play controller flies `Icon` to the booster button from OK.
// Made when shown, destroyed when released; main thread only.
class UnlockItemUI : public Velmoth::Common::UI::UIController {
  VELMOTH_COMPONENT(UnlockItemUI)
 public:
  static constexpr const char* Name = "UnlockItemUI";
  // Seconds until the OK button shows, and from then until the screen confirms itself.
  static constexpr float ShowOkDelay = 1.5f;
  static constexpr float AutoConfirmDelay = 3.3f;

  // "textName", "icon", "textDescription", "btnOK".
  void Fields(engine::FieldVisitor& v) override;
  void Handlers(engine::HandlerRegistry& registry) override;

  void Setup(ResourceID type, std::function<void()> onOK);
  void TouchedOK();
  // Stops the highlight and the automatic confirmation, then plays "Hide".
  bool Close() override;

  ResourceID Type() const { return _type; }
  engine::SceneObject* OkButton() const { return _btnOK; }

  // The booster's picture.
  engine::UiImage* Icon = nullptr;

 protected:
  void OnUIRemoved() override;

 private:
  engine::Routine HighlightRoutine();
  void Confirm();

  engine::Text* _textName = nullptr;
  engine::Text* _textDescription = nullptr;
  engine::SceneObject* _btnOK = nullptr;
  std::function<void()> _onOK;
  ResourceID _type = ResourceID::None;
  engine::Sequence _pulse;
};

}  // namespace Game
