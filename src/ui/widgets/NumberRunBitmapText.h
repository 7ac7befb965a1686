#pragma once

#include <optional>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "src/util/ActionEaseInterval.h"

namespace Game {

class BitmapNumberUI;

// Runs the number shown by the BitmapNumberUI beside it towards a new value over
// `_duration` seconds (Sine_EaseOut), once per frame: v = ceil(eased progress × (target −
// start) + start), shown only when it changes; at the end the target is shown. A Run
// during a run keeps that run going and restarts its interval towards the new target,
// from the value shown at that moment (so the number never jumps back).
class NumberRunBitmapText : public engine::Component {
  VELMOTH_COMPONENT(NumberRunBitmapText)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;

  void Run(int number);
  void SetCurrentValue(int value);
  void RefreshNumberText(int value);

  int CurrentValue() const { return _currentValue; }
  bool IsRunning() const { return _runRoutine.IsRunning(); }
  void SetDuration(float seconds) { _duration = seconds; }

 private:
  engine::Routine RunText();

  float _duration = 0.5f;
  BitmapNumberUI* _numberText = nullptr;
  int _currentValue = 0;
  int _fromValue = 0;
  int _toValue = 0;
  std::optional<Velmoth::Common::Utils::ActionEaseInterval> _actionRun;
  engine::RoutineHandle _runRoutine;
};

}  // namespace Game
