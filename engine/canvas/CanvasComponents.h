#pragma once

namespace engine {

// Registers every canvas component type with the ComponentRegistry, so templates can
// name them ("RectTransform", "Canvas", "UiImage", "Text", "Button", ...). Called by the
// program and by tests at start-up; calling it again is harmless.
void RegisterCanvasComponents();

}  // namespace engine
