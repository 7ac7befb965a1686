/*
 * Turns the JSON of one animation into curves ready to play, and works out a curve's value at a
 * given time. Parse fails as a whole when the clip's own shape or length is wrong, but drops a bad
 * curve with a warning and goes on with the next. A curve that is kept has its setter already
 * looked up, at least one key, the same width in each key, and keys sorted by time. Sample relies
 * on that sorting to search the keys.
 */
#include "engine/canvas/AnimationClip.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

// A JSON number that is still finite once stored in a float.
bool ReadFloat(const nlohmann::json& v, float& out) {
  if (!v.is_number()) return false;
  double d = v.get<double>();
  // The range is tested on the double because a float cannot take a value such as 1e39, and the
  // cast below would then be undefined.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

// `width` becomes the count of numbers read: 1 for 5, 2 for [0, -200]. Slots past the width keep
// the key's zeros, so Sample can blend all four without looking at the width. After a false return
// the key may be partly filled.
bool ReadValues(const nlohmann::json& v, AnimationClip::Key& key, int& width) {
  if (v.is_number()) {
    width = 1;
    return ReadFloat(v, key.Values[0]);
  }
  if (!v.is_array() || v.empty() || v.size() > 4) return false;
  for (size_t i = 0; i < v.size(); ++i)
    if (!ReadFloat(v[i], key.Values[i])) return false;
  width = static_cast<int>(v.size());
  return true;
}

// A text field of a curve: absent gives `fallback`; present but not text is a mistake
// the caller reports (json::value would throw on it).
bool ReadText(const nlohmann::json& j, const char* key, std::string fallback, std::string& out) {
  auto it = j.find(key);
  if (it == j.end()) {
    out = std::move(fallback);
    return true;
  }
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

}  // namespace

Result<AnimationClip> AnimationClip::Parse(const std::string& name, const nlohmann::json& json,
                                           std::vector<std::string>& warnings) {
  if (!json.is_object()) return Error{fmt::format("clip '{}' is not an object", name)};
  AnimationClip clip;
  clip.Name = name;
  auto length = json.find("length");
  // ReadFloat must run before the sign test, since it fills the Length being tested. Zero is
  // accepted.
  if (length == json.end() || !ReadFloat(*length, clip.Length) || clip.Length < 0)
    return Error{fmt::format("clip '{}' needs a 'length' of zero or more seconds", name)};
  // A 'loop' or 'onEnd' of the wrong type leaves the default in place without a warning.
  if (auto loop = json.find("loop"); loop != json.end() && loop->is_boolean())
    clip.Loop = loop->get<bool>();
  if (auto onEnd = json.find("onEnd"); onEnd != json.end() && onEnd->is_string())
    clip.OnEnd = onEnd->get<std::string>();

  auto curves = json.find("curves");
  if (curves == json.end()) return clip;
  if (!curves->is_array()) return Error{fmt::format("clip '{}': 'curves' is not a list", name)};
  for (size_t c = 0; c < curves->size(); ++c) {
    const auto& j = (*curves)[c];
    auto where = fmt::format("clip '{}' curve {}", name, c);
    if (!j.is_object()) {
      warnings.push_back(where + " is not an object");
      continue;
    }
    Curve curve;
    std::string interpolation;
    if (!ReadText(j, "path", "", curve.Path) || !ReadText(j, "component", "", curve.Component) ||
        !ReadText(j, "property", "", curve.Property) ||
        !ReadText(j, "interpolation", "linear", interpolation)) {
      warnings.push_back(where + ": 'path', 'component', 'property' and 'interpolation' are texts");
      continue;
    }
    curve.Smooth = interpolation == "smooth";
    curve.Setter = AnimatedProperties::Find(curve.Component, curve.Property);
    if (!curve.Setter) {
      warnings.push_back(fmt::format("{}: no animatable property '{}' on '{}'", where,
                                     curve.Property, curve.Component));
      continue;
    }
    auto keys = j.find("keys");
    // When the keys are missing, not a list or empty, the loop is skipped and the curve ends in
    // the same warning as a malformed key.
    bool ok = keys != j.end() && keys->is_array() && !keys->empty();
    for (size_t k = 0; ok && k < keys->size(); ++k) {
      const auto& kj = (*keys)[k];
      Key key;
      int width = 0;
      const nlohmann::json* time = nullptr;
      const nlohmann::json* value = nullptr;
      if (kj.is_array() && kj.size() == 2) {
        time = &kj[0];
        value = &kj[1];
      } else if (kj.is_object() && kj.contains("time") && kj.contains("value")) {
        time = &kj["time"];
        value = &kj["value"];
      }
      // The first key sets the width and later ones must match it: [0, 1] followed by [1, [2, 3]]
      // drops the whole curve. `value` is set together with `time`, so testing `time` covers both.
      ok = time && ReadFloat(*time, key.Time) && ReadValues(*value, key, width) &&
           (curve.Keys.empty() || width == curve.Width);
      if (!ok) break;
      curve.Width = width;
      curve.Keys.push_back(key);
    }
    if (!ok) {
      warnings.push_back(where +
                         ": 'keys' must be a list of [time, value] of one width, "
                         "with numbers a float can hold");
      continue;
    }
    // Stable sorting keeps keys of equal time in their JSON order, which makes a step possible:
    // between other keys, [1, 0] then [1, 5] nears 0 before time 1 and continues from 5.
    std::stable_sort(curve.Keys.begin(), curve.Keys.end(),
                     [](const Key& a, const Key& b) { return a.Time < b.Time; });
    clip.Curves.push_back(std::move(curve));
  }
  return clip;
}

void AnimationClip::Sample(const Curve& curve, float t, float out[4]) {
  const auto& keys = curve.Keys;
  if (keys.empty()) return;
  if (t <= keys.front().Time) {
    std::copy(keys.front().Values, keys.front().Values + 4, out);
    return;
  }
  if (t >= keys.back().Time) {
    std::copy(keys.back().Values, keys.back().Values + 4, out);
    return;
  }
  // The returns above leave t strictly between the first and last key, so both neighbours exist.
  // With keys at 0 and 0.3, t = 0.15 gives f = 0.5.
  auto next = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float time, const Key& k) { return time < k.Time; });
  const Key& b = *next;
  const Key& a = *(next - 1);
  float span = b.Time - a.Time;
  float f = span > 0 ? (t - a.Time) / span : 1.0f;
  // The ends and the middle stay put while the rest is eased: 0.25 becomes 0.0625 * 2.5 = 0.156.
  if (curve.Smooth) f = f * f * (3 - 2 * f);
  for (int i = 0; i < 4; ++i) out[i] = a.Values[i] + (b.Values[i] - a.Values[i]) * f;
}

}  // namespace engine
