/*
 * Runs a number towards a target with one coroutine and one eased interval. The start value,
 * target and interval are members the coroutine reads again on every pass, which lets
 * RetargetCount steer a running count without replacing it.
 */
#include "src/ui/widgets/NumberCountUp.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/FieldVisitor.h"
#include "engine/scene/Time.h"

namespace Game {

void NumberCountUp::Fields(engine::FieldVisitor& v) {
  v.Field("duration", _duration);
}

void NumberCountUp::SetCurrentValue(int value) {
  _currentValue = value;
  RefreshNumberText(value);
}

// Must come before the coroutine starts, since CountUp dereferences the interval on its first
// pass.
void NumberCountUp::ArmInterval(int number) {
  _toValue = number;
  if (!_actionRun)
    _actionRun.emplace(_duration, Velmoth::Common::Utils::TweenFunc::TweenType::Sine_EaseOut);
  _actionRun->Reset();
}

void NumberCountUp::RestartCount(int number) {
  ArmInterval(number);
  if (_countRoutine.IsRunning()) StopRoutine(_countRoutine);
  _countRoutine = StartRoutine(CountUp());
}

void NumberCountUp::RetargetCount(int number) {
  ArmInterval(number);
  if (_countRoutine.IsRunning()) {
    // Restarting from the old start value would show that value again at the interval's
    // first step: the counter would drop back before it climbs.
    _fromValue = _currentValue;
    return;
  }
  _countRoutine = StartRoutine(CountUp());
}

engine::Routine NumberCountUp::CountUp() {
  _fromValue = _currentValue;
  while (true) {
    // Checked before stepping, so the target is shown on the pass after the interval's last step.
    // It is written as the integer itself, free of any float rounding on the way.
    if (_actionRun->IsFinished()) {
      RefreshNumberText(_toValue);
      _currentValue = _toValue;
      _countRoutine = {};
      co_return;
    }
    float p = std::clamp(_actionRun->Step(engine::Time::DeltaTime()), 0.0f, 1.0f);
    // Rounds up in both directions: a quarter of the way from 0 to 10 is 2.5 and shows 3, from 10
    // to 0 it is 7.5 and shows 8.
    int v = static_cast<int>(
        std::ceil(p * static_cast<float>(_toValue - _fromValue) + static_cast<float>(_fromValue)));
    if (v != _currentValue) {
      _currentValue = v;
      RefreshNumberText(v);
    }
    co_await engine::NextFrame();
  }
}

}  // namespace Game
