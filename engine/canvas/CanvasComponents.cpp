/*
 * Makes the engine's UI component types known to the ComponentRegistry singleton in a single pass,
 * one Register call per type.
 */
#include "engine/canvas/CanvasComponents.h"

#include "engine/canvas/Animator.h"
#include "engine/canvas/Button.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/CanvasScaler.h"
#include "engine/canvas/EmptyGraphic.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/GridLayoutGroup.h"
#include "engine/canvas/HorizontalLayoutGroup.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/Mask.h"
#include "engine/canvas/PagedScrollView.h"
#include "engine/canvas/RectMask2D.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/ScrollRect.h"
#include "engine/canvas/Slider.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/Toggle.h"
#include "engine/canvas/ToggleGroup.h"
#include "engine/canvas/UiImage.h"
#include "engine/canvas/VerticalLayoutGroup.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

// Each type needs its include above as well as its line here, because Register is instantiated
// with the complete class. A new canvas component has to be added in both places, or this function
// leaves it out of the registry. The calls pass nothing from one to the next and keep no state
// here; the registry holds the result.
void RegisterCanvasComponents() {
  auto& r = ComponentRegistry::Instance();
  r.Register<RectTransform>();
  r.Register<Canvas>();
  r.Register<CanvasScaler>();
  r.Register<CanvasGroup>();
  r.Register<UiImage>();
  r.Register<Text>();
  r.Register<EmptyGraphic>();
  r.Register<Mask>();
  r.Register<RectMask2D>();
  r.Register<EventSystem>();
  r.Register<Button>();
  r.Register<Toggle>();
  r.Register<ToggleGroup>();
  r.Register<Slider>();
  r.Register<InputField>();
  r.Register<PagedScrollView>();
  r.Register<ScrollRect>();
  r.Register<HorizontalLayoutGroup>();
  r.Register<VerticalLayoutGroup>();
  r.Register<GridLayoutGroup>();
  r.Register<Animator>();
}

}  // namespace engine
