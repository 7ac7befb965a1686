/*
 * Parses a JSON array of one-key steps and replays it against the world over many frames. Parse
 * checks the whole script before returning it, so a malformed step means nothing is played.
 * Advance keeps its place between calls in _next and _waitLeft. A step that fails during play is
 * logged and counted in _failures, and the script carries on with the next one.
 */
#include "tools/launch/PlayScript.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/camera/Camera.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"

namespace Game {
namespace {

using R = engine::Result<PlayScript>;

// Reads a [x, y] pair of finite numbers.
bool ReadPoint(const nlohmann::json& v, engine::Vector2& out) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
  double x = v[0].get<double>(), y = v[1].get<double>();
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  out = {static_cast<float>(x), static_cast<float>(y)};
  return true;
}

}  // namespace

engine::Result<PlayScript> PlayScript::Parse(std::string_view text, std::string_view name) {
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next line
  // turns into an error.
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return R::Fail(fmt::format("{}: not valid JSON", name));
  if (!doc.is_array())
    return R::Fail(fmt::format("{}: the script must be an array of steps", name));
  PlayScript script;
  script._name = std::string(name);
  for (size_t i = 0; i < doc.size(); ++i) {
    const auto& step = doc[i];
    // Exactly one key means begin() below is the whole step. Step numbers in messages count from
    // 0, here and in Advance.
    if (!step.is_object() || step.size() != 1)
      return R::Fail(fmt::format("{}: step {} must be an object with exactly one key", name, i));
    const std::string& key = step.begin().key();
    const auto& v = step.begin().value();
    ScriptStep s;
    if (key == "wait") {
      if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0)
        return R::Fail(fmt::format("{}: step {} (wait) needs a number of seconds >= 0", name, i));
      s.Type = ScriptStep::Kind::Wait;
      s.Seconds = v.get<double>();
    } else if (key == "down" || key == "move" || key == "up") {
      s.Type = key == "down"   ? ScriptStep::Kind::Down
               : key == "move" ? ScriptStep::Kind::Move
                               : ScriptStep::Kind::Up;
      // A string names an object that is looked up only when the step is played, so it need not
      // exist yet. An empty string falls through to ReadPoint, which refuses it as not being an
      // array.
      if (v.is_string() && !v.get<std::string>().empty()) {
        s.AtObject = true;
        s.ObjectName = v.get<std::string>();
      } else if (!ReadPoint(v, s.Point)) {
        return R::Fail(fmt::format(
            "{}: step {} ({}) needs [x, y] in screen pixels or an object name", name, i, key));
      }
    } else if (key == "screenshot") {
      if (!v.is_string() || v.get<std::string>().empty())
        return R::Fail(fmt::format("{}: step {} (screenshot) needs a file name", name, i));
      s.Type = ScriptStep::Kind::Screenshot;
      s.File = v.get<std::string>();
    } else {
      return R::Fail(fmt::format("{}: step {} has unknown kind '{}'", name, i, key));
    }
    script._steps.push_back(std::move(s));
  }
  return script;
}

engine::Result<PlayScript> PlayScript::Load(const std::string& path) {
  auto text = engine::ReadTextFile(path, MaxFileBytes);
  if (!text) return R::Fail(fmt::format("the play script cannot be read: {}", text.ErrorMessage()));
  return Parse(*text, path);
}

// Plays steps until a wait still has time left or the script ends, so steps with no wait between
// them all run in the same call. Once the script has ended, further calls do nothing.
void PlayScript::Advance(engine::World& world, float frameTime, const ScreenshotFn& screenshot) {
  while (_next < _steps.size()) {
    const ScriptStep& s = _steps[_next];
    if (s.Type == ScriptStep::Kind::Wait) {
      // Loaded only on the first visit to this wait; later calls go on counting down. With frames
      // of 0.025 s, a wait of 0.05 returns from two calls, and the step after it runs in the
      // third. The small tolerance below keeps rounding left over from the subtractions from
      // costing an extra frame, and a wait of 0 passes straight through.
      if (!_waitLeft) _waitLeft = s.Seconds;
      // Counted down in double: in float, a wait of hours loses whole frames (3,600 s
      // ended 169 frames late) and one of days never moves at all.
      if (*_waitLeft > 1e-5) {
        *_waitLeft -= frameTime;
        return;
      }
      // Emptied so that the next wait step loads its own seconds.
      _waitLeft.reset();
      ++_next;
      continue;
    }
    // Moves on before the step runs, so a failed step is not tried again; that is why the message
    // below reports _next - 1.
    ++_next;
    if (s.Type == ScriptStep::Kind::Screenshot) {
      // Having no screenshot function counts as a failure, just like one that returns false.
      if (!screenshot || !screenshot(s.File)) {
        engine::Log::Error("{}: screenshot '{}' was not written", _name, s.File);
        ++_failures;
      }
      continue;
    }
    engine::Vector2 point = s.Point;
    if (s.AtObject) {
      // Looked up at the moment of play, so the pointer aims at where the object is now, not where
      // it was when the script was loaded.
      engine::SceneObject* target = world.Find(s.ObjectName);
      engine::Camera* camera = engine::Camera::Main();
      if (!target || !camera) {
        engine::Log::Error("{}: step {}: {}", _name, _next - 1,
                           !target ? fmt::format("no active object named '{}'", s.ObjectName)
                                   : std::string("no main camera to aim with"));
        ++_failures;
        continue;
      }
      point = engine::Vector2(camera->WorldToScreenPoint(target->GetTransform().Position()));
    }
    auto kind = s.Type == ScriptStep::Kind::Down   ? engine::PointerEvent::Kind::Down
                : s.Type == ScriptStep::Kind::Move ? engine::PointerEvent::Kind::Move
                                                   : engine::PointerEvent::Kind::Up;
    // Events are pushed in script order; a down and an up with no wait between them both arrive
    // within one call.
    world.System<engine::Input>().Push({kind, 0, point});
  }
}

}  // namespace Game
