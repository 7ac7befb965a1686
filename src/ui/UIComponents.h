#pragma once

namespace Velmoth::Common::UI {

// Registers the screen framework's component types (screens, manager, director, overlay
// quads, widgets) with the ComponentRegistry so templates can name them. Called by the
// program and tests at start-up; repeat calls are harmless.
void RegisterUIComponents();

}  // namespace Velmoth::Common::UI
