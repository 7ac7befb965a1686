#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas/AnimationClip.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace engine {

class SceneObject;

// Plays named states ("Show", "Hide") whose clips come from the template's "clips" field
// (an object of clip name → clip, see AnimationClip). Each frame, in Update, the playing
// clip advances by the frame time (unscaled by default, so screens animate while the game
// is paused) and its curves are applied. When a clip's time reaches its length it holds
// its last values and its end event runs exactly once, in that frame: the handler named
// by "onEnd" (resolved through the HandlerRegistry from this object upwards) and then
// ClipEnded. A looping clip wraps and raises its end at every wrap.
// Play() applies the clip's first frame at once; time starts to run in the next frame.
// "defaultState" is played whenever the object becomes active.
class Animator : public Component {
  VELMOTH_COMPONENT(Animator)
 public:
  bool UnscaledTime = true;
  // Raised after the named handler, with the state's name.
  Event<const std::string&> ClipEnded;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void Update() override;

  // Starts a state from its beginning; false (and a log line) for an unknown state.
  bool Play(std::string_view state);
  void Stop() { _playing = false; }
  bool HasState(std::string_view state) const;
  // The state playing or last played; empty before the first Play.
  const std::string& CurrentState() const { return _state; }
  bool IsPlaying() const { return _playing; }
  // Time into the state over its length, 0..1 (within the current round when looping).
  float NormalizedTime() const;
  // Replaces the clips (the same JSON as the template field), as a template load does.
  void SetClips(const nlohmann::json& clips);

 private:
  void Parse();
  void Apply(float time);
  void FireEnd();
  std::string Where() const;

  nlohmann::json _clipsJson = nlohmann::json::object();
  std::string _defaultState;
  std::map<std::string, AnimationClip, std::less<>> _clips;
  bool _parsed = false;
  std::string _state;
  const AnimationClip* _clip = nullptr;
  double _time = 0;
  bool _playing = false;
  uint64_t _playFrame = 0;
  uint64_t _playCount = 0;
};

}  // namespace engine
