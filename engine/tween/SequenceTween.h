#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/TweenBase.h"

namespace engine {

// A timeline of member tweens and callbacks placed at set times. Its ease (linear unless
// set) reshapes the timeline itself; members keep their own eases. Members are moved only
// by the sequence; a member whose target dies ends alone while the sequence plays on.
class SequenceTween : public TweenBase {
 public:
  SequenceTween();
  ~SequenceTween() override;

  // Places `tween` so that it starts (after its own delay) at `at` seconds; false (and a
  // log line) when it cannot be nested: already started, already nested, or this sequence.
  bool Insert(double at, const std::shared_ptr<TweenBase>& tween);
  // Places `tween` at the end of the timeline.
  bool Append(const std::shared_ptr<TweenBase>& tween);
  // Places `tween` where the last appended (or inserted) member starts.
  bool Join(const std::shared_ptr<TweenBase>& tween);
  void InsertCallback(double at, std::function<void()> callback);
  void AppendCallback(std::function<void()> callback) {
    InsertCallback(Duration, std::move(callback));
  }
  void AppendInterval(double seconds);
  // Moves everything placed so far `seconds` later.
  void PrependInterval(double seconds);

  size_t MemberCount() const { return _entries.size(); }

 protected:
  void ApplyLoop(int loop, double fromTime, double loopTime, bool callbacks) override;
  void EnterLoop(int loop, bool callbacks) override;

 private:
  struct Entry {
    double At = 0;  // start of the member's first loop on the timeline
    std::shared_ptr<TweenBase> Member;
    std::function<void()> Callback;
    bool Fired = false;
  };
  bool CanBuild(const char* what) const;
  bool CanNest(const std::shared_ptr<TweenBase>& tween) const;
  void Place(double at, std::shared_ptr<TweenBase> tween);
  // Moves the timeline from `from` to `to` (seconds; `from` may be minus infinity on
  // entering a loop forwards).
  void Move(double from, double to, bool callbacks);
  double MapTime(int loop, double loopTime) const;

  std::vector<Entry> _entries;
  double _lastPlaced = 0;
};

}  // namespace engine
