/*
 * Keeps the count of a chain of collections and the time left to continue it. AddCombo moves the
 * count and restarts RoutineCombo, which takes frame time off _duration and ends the chain through
 * OnResetCombo. Without a display no countdown starts, so the chain has no time limit.
 */
#include "src/gameplay/ComboController.h"

#include <algorithm>

#include "engine/routine/RoutineOwner.h"
#include "engine/scene/Time.h"
#include "src/core/C.h"
#include "src/flow/rules/IComboDisplay.h"

namespace Game {

ComboController::ComboController(IComboDisplay* comboUI, std::function<void(int)> playSfxCombo)
    : _comboUI(comboUI), _playSfxCombo(std::move(playSfxCombo)) {}

ComboController::~ComboController() {
  // The countdown refers to this object; it must not outlive it on the display.
  if (_comboUI && _routineCombo.IsRunning()) _comboUI->RoutineHost().StopRoutine(_routineCombo);
}

void ComboController::Reset() {
  _combo = 0;
  if (_comboUI) _comboUI->Reset();
}

int ComboController::GetCombo() const {
  return std::max(_combo, 1);
}

void ComboController::AddCombo(int /*combo*/, bool reset) {
  if (reset) {
    _combo = 0;
    if (_comboUI) _comboUI->SetCombo(-1);
  } else {
    // Sound and display get the count before it grows: the third collection passes 2 and leaves
    // _combo at 3.
    if (_playSfxCombo) _playSfxCombo(_combo);
    if (_comboUI) _comboUI->SetCombo(_combo);
    ++_combo;
  }
  // The old countdown must stop before a new one starts, or both would take time off _duration.
  if (_routineCombo.IsRunning() && _comboUI) _comboUI->RoutineHost().StopRoutine(_routineCombo);
  _routineCombo = {};
  if (_combo >= 2 && _comboUI) _routineCombo = _comboUI->RoutineHost().StartRoutine(RoutineCombo());
}

void ComboController::OnResetCombo() {
  _combo = 0;
  _duration = 0;
  if (_comboUI) {
    _comboUI->SetCombo(-1);
    _comboUI->SetDuration(0, C::GameConfig::DurationCombo);
  }
}

engine::Routine ComboController::RoutineCombo() {
  _duration = C::GameConfig::DurationCombo;
  while (true) {
    // Tested before subtracting, so the display shows the used-up time for one frame before the
    // chain breaks.
    if (_duration <= 0) {
      _routineCombo = {};
      OnResetCombo();
      co_return;
    }
    if (!_isPause) _duration -= engine::Time::DeltaTime();
    if (_comboUI) _comboUI->SetDuration(_duration, C::GameConfig::DurationCombo);
    co_await engine::NextFrame();
  }
}

}  // namespace Game
