/*
 * Turns queued pointer events into one touch per finger and frame. Push and PushBack only store;
 * OnInput ages the finger list, applies the queue in arrival order, then rebuilds the touches that
 * readers see until the next input step. InputSimulator feeds the same queue and remembers where
 * each finger last was.
 */
#include "engine/input/Input.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/scene/World.h"

namespace engine {

Input::Input(World&) {}

Input& Input::Current() {
  World* w = World::Current();
  VELMOTH_ASSERT(w != nullptr, "Input::Current() needs a world");
  return w->System<Input>();
}

void Input::Push(const PointerEvent& e) {
  _queue.push_back(e);
}
void Input::PushBack() {
  _backQueued = true;
}

std::optional<Touch> Input::FindFinger(int fingerId) const {
  for (const auto& t : _touches)
    if (t.FingerId == fingerId) return t;
  return std::nullopt;
}

void Input::OnInput() {
  // A press queued while input is disabled is dropped rather than held for later, and several
  // presses before one step count as one.
  _backPressed = _backQueued && _enabled;
  _backQueued = false;

  // Fingers that ended last frame are gone now.
  std::erase_if(_fingers, [](const Finger& f) { return f.Ended || f.Canceled; });
  // The start position is taken before the queue is applied, so moves from x 10 to 12 to 15 within
  // one frame give a delta of 5.
  for (auto& f : _fingers) {
    f.Began = false;
    f.FramePosition = f.Position;
  }

  for (const auto& e : _queue) {
    auto it = std::find_if(_fingers.begin(), _fingers.end(),
                           [&](const Finger& f) { return f.Id == e.FingerId; });
    switch (e.Type) {
      case PointerEvent::Kind::Down:
        if (it == _fingers.end()) {
          // With multi-touch off a second finger is never listed, so its later events
          // find nothing either.
          if (!_multiTouch && std::any_of(_fingers.begin(), _fingers.end(),
                                          [](const Finger& f) { return !f.Ended && !f.Canceled; }))
            break;
          _fingers.push_back({e.FingerId, e.Position, e.Position});
        } else if (!it->Ended) {
          it->Position = e.Position;
        }
        break;
      case PointerEvent::Kind::Move:
        if (it != _fingers.end() && !it->Ended) it->Position = e.Position;
        break;
      case PointerEvent::Kind::Up:
        if (it != _fingers.end()) {
          it->Position = e.Position;
          it->Ended = true;
        }
        break;
      case PointerEvent::Kind::Cancel:
        if (it != _fingers.end()) it->Canceled = true;
        break;
    }
  }
  _queue.clear();

  _touches.clear();
  // Fingers are tracked even while disabled, so one whose press was applied then and that is still
  // held afterwards appears as Moved or Stationary, without a Began.
  if (!_enabled) return;
  std::sort(_fingers.begin(), _fingers.end(),
            [](const Finger& a, const Finger& b) { return a.Id < b.Id; });
  for (auto& f : _fingers) {
    Touch t;
    t.FingerId = f.Id;
    t.Position = f.Position;
    // Movement in the frame a finger lands changes its position but never shows up in a delta.
    t.DeltaPosition = f.Began ? Vector2(0) : f.Position - f.FramePosition;
    // Cancel is tested first, so it wins over a press or release in the same frame.
    if (f.Canceled) {
      t.Phase = TouchPhase::Canceled;
    } else if (f.Began) {
      // A tap that went down and up in one frame shows Began now and Ended next frame.
      t.Phase = TouchPhase::Began;
      if (f.Ended) {
        // Clearing the flag keeps the finger past the erase at the next step; the Up queued here
        // ends it then.
        f.Ended = false;
        _queue.push_back({PointerEvent::Kind::Up, f.Id, f.Position});
      }
    } else if (f.Ended) {
      t.Phase = TouchPhase::Ended;
    } else if (f.Position != f.FramePosition) {
      t.Phase = TouchPhase::Moved;
    } else {
      t.Phase = TouchPhase::Stationary;
    }
    _touches.push_back(t);
  }
}

InputSimulator::InputSimulator(World& world) : _input(world.System<Input>()) {}

void InputSimulator::Down(Vector2 position, int finger) {
  _input.Push({PointerEvent::Kind::Down, finger, position});
  std::erase_if(_last, [&](const auto& p) { return p.first == finger; });
  _last.emplace_back(finger, position);
}

void InputSimulator::Move(Vector2 position, int finger) {
  _input.Push({PointerEvent::Kind::Move, finger, position});
  for (auto& p : _last)
    if (p.first == finger) p.second = position;
}

void InputSimulator::Up(Vector2 position, int finger) {
  _input.Push({PointerEvent::Kind::Up, finger, position});
  std::erase_if(_last, [&](const auto& p) { return p.first == finger; });
}

// Releases where the finger was last put; one with no remembered position releases at the origin.
void InputSimulator::Up(int finger) {
  Vector2 pos{0, 0};
  for (auto& p : _last)
    if (p.first == finger) pos = p.second;
  Up(pos, finger);
}

void InputSimulator::Cancel(int finger) {
  _input.Push({PointerEvent::Kind::Cancel, finger, {0, 0}});
  std::erase_if(_last, [&](const auto& p) { return p.first == finger; });
}

void InputSimulator::Back() {
  _input.PushBack();
}

}  // namespace engine
