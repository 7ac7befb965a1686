#include "src/ui/widgets/NumberRunBitmapText.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "src/ui/widgets/BitmapNumberUI.h"

namespace Game {

void NumberRunBitmapText::Fields(engine::FieldVisitor& v) {
  v.Field("duration", _duration);
  v.Ref("numberText", _numberText);
}

void NumberRunBitmapText::Awake() {
  if (!_numberText) _numberText = GetComponent<BitmapNumberUI>();
}

void NumberRunBitmapText::Run(int number) {
  _toValue = number;
  if (!_actionRun)
    _actionRun.emplace(_duration, Velmoth::Common::Utils::TweenFunc::TweenType::Sine_EaseOut);
  _actionRun->Reset();
  if (_runRoutine.IsRunning()) {
    // Restarting from the old start value would show that value again at the interval's
    // first step: the counter would drop back before it climbs.
    _fromValue = _currentValue;
    return;
  }
  _runRoutine = StartRoutine(RunText());
}

engine::Routine NumberRunBitmapText::RunText() {
  _fromValue = _currentValue;
  while (true) {
    if (_actionRun->IsFinished()) {
      RefreshNumberText(_toValue);
      _currentValue = _toValue;
      co_return;
    }
    float p = std::clamp(_actionRun->Step(engine::Time::DeltaTime()), 0.0f, 1.0f);
    int v = static_cast<int>(
        std::ceil(p * static_cast<float>(_toValue - _fromValue) + static_cast<float>(_fromValue)));
    if (v != _currentValue) {
      _currentValue = v;
      RefreshNumberText(v);
    }
    co_await engine::NextFrame();
  }
}

void NumberRunBitmapText::SetCurrentValue(int value) {
  _currentValue = value;
  RefreshNumberText(value);
}

void NumberRunBitmapText::RefreshNumberText(int value) {
  if (_numberText) _numberText->ShowNumber(value);
}

}  // namespace Game
