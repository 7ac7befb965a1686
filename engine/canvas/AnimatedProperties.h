#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class SceneObject;

// The properties animation clips can drive, keyed by (component type name, property
// name): "RectTransform"/"anchoredPosition", "Transform"/"localScale", "CanvasGroup"/
// "alpha", "UiImage"/"color", "SceneObject"/"active", and single components such as
// "anchoredPosition.y" or "color.a". A setter receives the sampled values (one to four
// floats) and the target object; it does nothing when the object lacks the component.
// Modules add their own properties at start-up; registering a key again replaces it.
class AnimatedProperties {
 public:
  using Setter = std::function<void(SceneObject& target, const float* values, int count)>;

  static void Register(std::string componentType, std::string property, Setter setter);
  // The setter for a key, or null when nothing is registered under it.
  static const Setter* Find(std::string_view componentType, std::string_view property);
};

}  // namespace engine
