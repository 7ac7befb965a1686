#pragma once

namespace Velmoth::Common::UI {

// Registers the transitions' component types (the overlay quad their effects draw with)
// with the ComponentRegistry so templates can name them. Repeat calls are harmless.
void RegisterTransitionComponents();

}  // namespace Velmoth::Common::UI
