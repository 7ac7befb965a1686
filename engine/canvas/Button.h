#pragma once

#include <string>

#include "engine/canvas/HandlerRegistry.h"
#include "engine/canvas/Selectable.h"
#include "engine/core/Event.h"
#include "engine/core/Result.h"

namespace engine {

// A touchable control that raises OnClick when pressed and released on it while
// interactable. A template names the handler of the owning screen in "onClick"; it is
// bound at Start (see HandlerRegistry::Resolve) and runs before the code listeners.
class Button : public Selectable, public IPointerClickHandler {
  VELMOTH_COMPONENT(Button)
 public:
  std::string OnClickHandler;
  Event<> OnClick;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  // Resolves OnClickHandler now; the error names the object and the handler.
  Status BindHandlers();
  // What a tap does: the bound handler, then the listeners. Ignored when not interactable.
  void Click();

  void OnPointerClick(const PointerEventData& e) override;

 private:
  Handler _handler;
  bool _bound = false;
};

}  // namespace engine
