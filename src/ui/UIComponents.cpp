#include "src/ui/UIComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "src/ui/BitmapNumber.h"
#include "src/ui/BitmapNumber2.h"
#include "src/ui/BitmapNumberSprite.h"
#include "src/ui/BitmapNumberUI.h"
#include "src/ui/CanvasScalerLandscape.h"
#include "src/ui/CanvasScalerPortrait.h"
#include "src/ui/NumberRunBitmapText.h"
#include "src/ui/NumberRunText.h"
#include "src/ui/RadioButtonUI.h"
#include "src/ui/RadioGroupUI.h"
#include "src/ui/SceneDirector.h"
#include "src/ui/ScreenOverlayQuad.h"
#include "src/ui/SliderDrag.h"
#include "src/ui/UIController.h"
#include "src/ui/UIGraphicsRaycastClipRect.h"
#include "src/ui/UIGraphicsRaycastEmpty.h"
#include "src/ui/UIGroup.h"
#include "src/ui/UIManager.h"
#include "src/ui/UIRadioButton.h"
#include "src/ui/UIRadioGroup.h"
#include "src/ui/UIToggle.h"
#include "src/ui/UIToggleState.h"

namespace Velmoth::Common::UI {

void RegisterUIComponents() {
  auto& r = engine::ComponentRegistry::Instance();
  r.Register<UIController>();
  r.Register<UIManager>();
  r.Register<Velmoth::Common::SceneDirector>();
  r.Register<Velmoth::Common::ScreenOverlayQuad>();
  r.Register<Game::NumberRunText>();
  r.Register<Game::NumberRunBitmapText>();
  r.Register<Game::BitmapNumber>();
  r.Register<Game::BitmapNumberUI>();
  r.Register<Game::BitmapNumber2>();
  r.Register<Game::BitmapNumberSprite>();
  r.Register<Velmoth::UI::UIGroup>();
  r.Register<::UI::UIToggle>();
  r.Register<::UI::UIToggleState>();
  r.Register<Game::RadioButtonUI>();
  r.Register<Game::RadioGroupUI>();
  r.Register<Game::UIRadioButton>();
  r.Register<Game::UIRadioGroup>();
  r.Register<Game::CanvasScalerPortrait>();
  r.Register<Game::CanvasScalerLandscape>();
  r.Register<Game::SliderDrag>();
  r.Register<Game::UIGraphicsRaycastEmpty>();
  r.Register<Game::UIGraphicsRaycastClipRect>();
}

}  // namespace Velmoth::Common::UI
