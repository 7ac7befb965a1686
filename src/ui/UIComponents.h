#pragma once

namespace Velmoth::Common::UI {

// Registers the screen framework's component types (screens, manager, director) with the
// ComponentRegistry so templates can name them. Transitions and widgets register their own
// (RegisterTransitionComponents, RegisterWidgetComponents). Called by the program and tests
// at start-up; repeat calls are harmless.
void RegisterUIComponents();

}  // namespace Velmoth::Common::UI
