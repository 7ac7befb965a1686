#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/WorldSystem.h"

namespace engine {

class World;

enum class TouchPhase : int32_t { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

// One finger as seen in the current frame. Positions in screen pixels, origin bottom-left.
struct Touch {
  int FingerId = 0;
  Vector2 Position{0, 0};
  Vector2 DeltaPosition{0, 0};
  TouchPhase Phase = TouchPhase::Began;
};

// Raw pointer events from the platform (mouse, touch screen) or a test, queued as they
// happen and turned into per-frame touches at the input step of the frame loop.
struct PointerEvent {
  enum class Kind { Down, Move, Up, Cancel } Type = Kind::Down;
  int FingerId = 0;
  Vector2 Position{0, 0};
};

// The touches and keys of one world, updated once per frame before Update. A finger that
// goes down and up within one frame is still seen: Began in that frame, Ended in the next.
// The mouse is finger 0. The back key (Escape, Android back) is reported for one frame.
class Input : public WorldSystem {
 public:
  explicit Input(World& world);

  // Queue platform or test events; they take effect at the next input step.
  void Push(const PointerEvent& e);
  void PushBack();
  void SetEnabled(bool enabled) { _enabled = enabled; }
  // Off: only one finger at a time; a finger that goes down while another is down is not
  // seen at all (none of its events), as on a phone with multi-touch switched off.
  void SetMultiTouchEnabled(bool enabled) { _multiTouch = enabled; }
  bool MultiTouchEnabled() const { return _multiTouch; }

  int TouchCount() const { return static_cast<int>(_touches.size()); }
  // The i-th active touch in finger order; check TouchCount() first.
  const Touch& GetTouch(int index) const { return _touches.at(static_cast<size_t>(index)); }
  std::optional<Touch> FindFinger(int fingerId) const;
  bool BackPressed() const { return _backPressed; }
  bool Enabled() const { return _enabled; }

  // The input of World::Current(), created on first use.
  static Input& Current();

  void OnInput() override;

 private:
  struct Finger {
    int Id;
    Vector2 Position;
    Vector2 FramePosition;
    bool Down = true;
    bool Began = true;
    bool Ended = false;
    bool Canceled = false;
  };

  std::vector<PointerEvent> _queue;
  std::vector<Finger> _fingers;
  std::vector<Touch> _touches;
  bool _backQueued = false;
  bool _backPressed = false;
  bool _enabled = true;
  bool _multiTouch = true;
};

// Injects touches like a player's finger, for tests and scripted play.
class InputSimulator {
 public:
  explicit InputSimulator(World& world);
  void Down(Vector2 position, int finger = 0);
  void Move(Vector2 position, int finger = 0);
  void Up(Vector2 position, int finger = 0);
  void Up(int finger = 0);
  void Cancel(int finger = 0);
  void Back();

 private:
  Input& _input;
  std::vector<std::pair<int, Vector2>> _last;
};

}  // namespace engine
