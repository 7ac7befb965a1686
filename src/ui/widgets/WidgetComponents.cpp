/*
 * Makes the widget classes known to the component registry in one call, one entry per class; a new
 * widget needs its header and its own Register line here before templates can name it.
 */
#include "src/ui/widgets/WidgetComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "src/ui/widgets/BitmapNumber.h"
#include "src/ui/widgets/BitmapNumber2.h"
#include "src/ui/widgets/BitmapNumberSprite.h"
#include "src/ui/widgets/BitmapNumberUI.h"
#include "src/ui/widgets/CanvasScalerLandscape.h"
#include "src/ui/widgets/CanvasScalerPortrait.h"
#include "src/ui/widgets/NumberRunBitmapText.h"
#include "src/ui/widgets/NumberRunText.h"
#include "src/ui/widgets/RadioButtonUI.h"
#include "src/ui/widgets/RadioGroupUI.h"
#include "src/ui/widgets/SliderDrag.h"
#include "src/ui/widgets/UIBarRandom.h"
#include "src/ui/widgets/UIGraphicsRaycastClipRect.h"
#include "src/ui/widgets/UIGraphicsRaycastEmpty.h"
#include "src/ui/widgets/UIGroup.h"
#include "src/ui/widgets/UIRadioButton.h"
#include "src/ui/widgets/UIRadioGroup.h"
#include "src/ui/widgets/UIToggle.h"
#include "src/ui/widgets/UIToggleState.h"

namespace Velmoth::Common::UI {

void RegisterWidgetComponents() {
  // Taken by reference, so the entries go into the shared registry and not into a copy.
  auto& r = engine::ComponentRegistry::Instance();
  r.Register<Game::NumberRunText>();
  r.Register<Game::NumberRunBitmapText>();
  r.Register<Game::BitmapNumber>();
  r.Register<Game::BitmapNumberUI>();
  r.Register<Game::BitmapNumber2>();
  r.Register<Game::BitmapNumberSprite>();
  r.Register<Velmoth::UI::UIGroup>();
  // UIToggleBase has no entry: its ShowState is pure virtual, so only its subclasses can be
  // created.
  r.Register<Velmoth::UI::UIToggle>();
  r.Register<Velmoth::UI::UIToggleState>();
  // The two radio pairs cannot be mixed, since RadioGroupUI holds RadioButtonUI pointers and
  // UIRadioGroup holds UIRadioButton pointers.
  r.Register<Game::RadioButtonUI>();
  r.Register<Game::RadioGroupUI>();
  r.Register<Game::UIRadioButton>();
  r.Register<Game::UIRadioGroup>();
  r.Register<Game::CanvasScalerPortrait>();
  r.Register<Game::CanvasScalerLandscape>();
  r.Register<Game::SliderDrag>();
  r.Register<Game::UIBarRandom>();
  r.Register<Game::UIGraphicsRaycastEmpty>();
  r.Register<Game::UIGraphicsRaycastClipRect>();
}

}  // namespace Velmoth::Common::UI
