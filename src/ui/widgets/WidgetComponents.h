#pragma once

namespace Velmoth::Common::UI {

// Registers the widget component types (groups, toggles, radio groups, scalers, slider
// drag, touch blockers, bitmap numbers and counters) with the ComponentRegistry so screen
// templates can name them. Repeat calls are harmless.
void RegisterWidgetComponents();

}  // namespace Velmoth::Common::UI
