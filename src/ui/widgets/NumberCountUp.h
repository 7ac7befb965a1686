#pragma once

#include <optional>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "src/util/ActionEaseInterval.h"

namespace Game {

// Counts a shown number towards a target over `duration` seconds (Sine_EaseOut), once per
// frame: v = ceil(eased progress × (target − start) + start), shown through
// RefreshNumberText only when it changes; at the end the target is shown and the count's
// routine handle is let go. The counters differ in what a Run during a run does
// (RestartCount or RetargetCount) and in what shows the number.
class NumberCountUp : public engine::Component {
 public:
  void Fields(engine::FieldVisitor& v) override;

  // Shows `value` at once (a count in progress goes on from there).
  void SetCurrentValue(int value);
  virtual void RefreshNumberText(int value) = 0;

  int CurrentValue() const { return _currentValue; }
  bool IsRunning() const { return _countRoutine.IsRunning(); }
  void SetDuration(float seconds) { _duration = seconds; }

 protected:
  // Stops a count in progress and starts a fresh one towards `number` from the value shown;
  // its time-0 step runs now.
  void RestartCount(int number);
  // A count in progress keeps going, its interval restarted towards `number` from the value
  // shown (so the number never jumps back); without one a fresh count starts as in
  // RestartCount.
  void RetargetCount(int number);
  void SetValueWithoutRefresh(int value) { _currentValue = value; }

 private:
  // Readies the interval for a count towards `number` (made on first use, then reset).
  void ArmInterval(int number);
  engine::Routine CountUp();

  float _duration = 0.5f;
  int _currentValue = 0;
  int _fromValue = 0;
  int _toValue = 0;
  std::optional<Velmoth::Common::Utils::ActionEaseInterval> _actionRun;
  engine::RoutineHandle _countRoutine;
};

}  // namespace Game
