#include "src/ui/widgets/NumberRunText.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/Text.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "src/util/TextUtils.h"

namespace Game {

void NumberRunText::Fields(engine::FieldVisitor& v) {
  v.Field("duration", _duration);
  v.Ref("numberText", _numberText);
}

void NumberRunText::Awake() {
  if (!_numberText) _numberText = GetComponent<engine::Text>();
}

void NumberRunText::Run(int number) {
  _toValue = number;
  if (!_actionRun)
    _actionRun.emplace(_duration, Velmoth::Common::Utils::TweenFunc::TweenType::Sine_EaseOut);
  if (_textRunRoutine.IsRunning()) StopRoutine(_textRunRoutine);
  _actionRun->Reset();
  _textRunRoutine = StartRoutine(RunText());
}

engine::Routine NumberRunText::RunText() {
  _fromValue = _currentValue;
  while (true) {
    if (_actionRun->IsFinished()) {
      RefreshNumberText(_toValue);
      _currentValue = _toValue;
      _textRunRoutine = {};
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

void NumberRunText::SetCurrentValue(int value) {
  _currentValue = value;
  RefreshNumberText(value);
}

void NumberRunText::RefreshNumberText(int value) {
  SetText(TextUtils::FormatNumber(value));
}

void NumberRunText::SetText(const std::string& text) {
  if (_numberText) _numberText->SetText(text);
}

}  // namespace Game
