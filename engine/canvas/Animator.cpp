/*
 * Plays one named clip at a time on the objects below the animator. Play picks the clip, resets
 * the clock and applies time 0; Update then advances the clock, applies the curves and raises the
 * end. Setters and end handlers can call back into Play, so each successful Play raises
 * _playCount, and Apply and Update compare it to notice that the state they were working on has
 * been replaced.
 */
#include "engine/canvas/Animator.h"

#include <cmath>

#include "engine/canvas/HandlerRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {
namespace {
// Frame times add up in floating point; a clip that should end on a frame must not miss
// it by a rounding error.
constexpr double kEndTolerance = 1e-5;
}  // namespace

void Animator::Fields(FieldVisitor& v) {
  v.Field("clips", _clipsJson);
  v.Field("defaultState", _defaultState);
  v.Field("unscaledTime", UnscaledTime);
}

std::string Animator::Where() const {
  std::string path = Object().Name();
  for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
    path = t->Object().Name() + "/" + path;
  return "Animator on '" + path + "'";
}

void Animator::SetClips(const nlohmann::json& clips) {
  _clipsJson = clips;
  _parsed = false;
  Parse();
}

void Animator::Parse() {
  if (_parsed) return;
  _parsed = true;
  // _clip points into _clips, so clearing the map must also drop the pointer and stop playback.
  _clips.clear();
  _clip = nullptr;
  _playing = false;
  if (_clipsJson.is_null()) return;
  if (!_clipsJson.is_object()) {
    Log::Error("{}: 'clips' must be an object of state name to clip", Where());
    return;
  }
  for (auto it = _clipsJson.begin(); it != _clipsJson.end(); ++it) {
    std::vector<std::string> warnings;
    auto clip = AnimationClip::Parse(it.key(), it.value(), warnings);
    for (const auto& w : warnings) Log::Warning("{}: {}", Where(), w);
    if (!clip) {
      Log::Error("{}: {}", Where(), clip.ErrorMessage());
      continue;
    }
    _clips.emplace(it.key(), std::move(clip).Value());
  }
}

void Animator::Awake() {
  Parse();
}

void Animator::OnEnable() {
  Parse();
  if (!_defaultState.empty()) Play(_defaultState);
}

bool Animator::HasState(std::string_view state) const {
  return _clips.find(state) != _clips.end();
}

bool Animator::Play(std::string_view state) {
  Parse();
  auto it = _clips.find(state);
  if (it == _clips.end()) {
    Log::Error("{}: no state '{}'", Where(), state);
    return false;
  }
  _state = it->first;
  _clip = &it->second;
  _time = 0;
  _playing = true;
  // Update skips the frame noted here, so a clip started earlier in the same frame does not lose
  // that frame's time from its beginning.
  _playFrame = GetWorld().GetTime().FrameCount;
  ++_playCount;
  Apply(0);
  return true;
}

float Animator::NormalizedTime() const {
  if (!_clip) return 0;
  // A clip without length counts as finished, which also avoids a division by zero.
  if (_clip->Length <= 0) return 1;
  return static_cast<float>(_time / _clip->Length);
}

void Animator::Apply(float time) {
  if (!_clip) return;
  uint64_t play = _playCount;
  for (const auto& curve : _clip->Curves) {
    SceneObject* target = &Object();
    if (!curve.Path.empty()) {
      Transform* t = GetTransform().Find(curve.Path);
      if (!t) continue;
      target = &t->Object();
    }
    float values[4] = {0, 0, 0, 0};
    AnimationClip::Sample(curve, time, values);
    (*curve.Setter)(*target, values, curve.Width);
    // A setter may switch objects off, which can start another state.
    if (play != _playCount || !_clip) return;
  }
}

void Animator::FireEnd() {
  // Both names are copied first, because the handler may play another state or replace the clips,
  // and ClipEnded must still report the state that ended.
  std::string state = _state;
  std::string handler = _clip->OnEnd;
  if (!handler.empty()) {
    auto bound = HandlerRegistry::Resolve(*this, "onEnd", handler);
    if (bound)
      bound.Value()(HandlerArg{});
    else
      Log::Error("{}", bound.ErrorMessage());
  }
  ClipEnded.Invoke(state);
}

void Animator::Update() {
  if (!_playing || !_clip) return;
  const TimeState& time = GetWorld().GetTime();
  if (time.FrameCount == _playFrame) return;
  _time += UnscaledTime ? time.UnscaledDeltaTime : time.DeltaTime;
  double length = _clip->Length;
  uint64_t play = _playCount;
  // With a length of 0.3, a time of 0.299995 already counts as the end.
  if (_time + kEndTolerance < length) {
    Apply(static_cast<float>(_time));
    return;
  }
  if (!_clip->Loop || length <= 0) {
    _time = length;
    // Cleared before the setters and the end handlers run, so that a Play made by one of them
    // stays in force.
    _playing = false;
    Apply(static_cast<float>(length));
    if (play == _playCount) FireEnd();
    return;
  }
  // For a length of 1, a time of 1.25 wraps to about 0.25. A remainder within the tolerance snaps
  // to 0, so the round starts on its first values.
  _time = std::fmod(_time + kEndTolerance, length);
  if (_time < kEndTolerance) _time = 0;
  Apply(static_cast<float>(_time));
  if (play == _playCount) FireEnd();
}

}  // namespace engine
