#pragma once

#include <optional>
#include <string>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "src/util/ActionEaseInterval.h"

namespace engine {
class Text;
}

namespace Game {

// Runs the number shown by the text beside it towards a new value over `_duration`
// seconds (Sine_EaseOut), once per frame: v = ceil(eased progress × (target − start) +
// start), written only when it changes; at the end the target is shown. A new Run stops
// the one in progress and starts from the value shown. Values are written "#,##" style
// (1,234; 0 as "0").
class NumberRunText : public engine::Component {
  VELMOTH_COMPONENT(NumberRunText)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;

  void Run(int number);
  void SetCurrentValue(int value);
  void SetValueWithoutRefresh(int value) { _currentValue = value; }
  void RefreshNumberText(int value);
  void SetText(const std::string& text);

  int CurrentValue() const { return _currentValue; }
  bool IsRunning() const { return _textRunRoutine.IsRunning(); }
  void SetDuration(float seconds) { _duration = seconds; }

 private:
  engine::Routine RunText();

  float _duration = 0.5f;
  engine::Text* _numberText = nullptr;
  int _currentValue = 0;
  int _fromValue = 0;
  int _toValue = 0;
  std::optional<Velmoth::Common::Utils::ActionEaseInterval> _actionRun;
  engine::RoutineHandle _textRunRoutine;
};

}  // namespace Game
