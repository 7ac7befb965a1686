#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

#include "engine/canvas/AnimatedProperties.h"
#include "engine/core/Result.h"

namespace engine {

// One named animation of an Animator, read from template JSON:
//   { "length": 0.3, "loop": false, "onEnd": "OnClosed",
//     "curves": [ { "path": "Panel", "component": "RectTransform",
//                   "property": "anchoredPosition", "interpolation": "smooth",
//                   "keys": [ [0, [0, -200]], [0.3, [0, 0]] ] } ] }
// A key is [time, value] or {"time": t, "value": v}; a value is a number or an array of
// up to four numbers. "path" is a '/'-path of child names below the animator ("" for its
// own object). Interpolation is "linear" (default) or "smooth" (ease in and out); before
// the first key and after the last the value holds.
struct AnimationClip {
  struct Key {
    float Time = 0;
    float Values[4] = {0, 0, 0, 0};
  };
  struct Curve {
    std::string Path;
    std::string Component;
    std::string Property;
    bool Smooth = false;
    int Width = 1;  // values per key
    std::vector<Key> Keys;
    const AnimatedProperties::Setter* Setter = nullptr;
  };

  std::string Name;
  float Length = 0;
  bool Loop = false;
  std::string OnEnd;
  std::vector<Curve> Curves;

  // Reads a clip. Curves with an unknown property or malformed keys are left out, each
  // with a line in `warnings`; a clip without a usable length is an error.
  static Result<AnimationClip> Parse(const std::string& name, const nlohmann::json& json,
                                     std::vector<std::string>& warnings);
  // The curve's value at time t (seconds) into out[0..Width).
  static void Sample(const Curve& curve, float t, float out[4]);
};

}  // namespace engine
