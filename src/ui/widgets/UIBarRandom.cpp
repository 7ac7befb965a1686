/*
 * Sweeps a pointer across its parent's width and reads off the multiplier of the zone it is in.
 * Awake measures the bar, Setup starts a routine that moves the pointer once per frame, and
 * GetMulti ends it and answers.
 */
#include "src/ui/widgets/UIBarRandom.h"

#include <cmath>
#include <string>

#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/World.h"

namespace Game {

void UIBarRandom::Fields(engine::FieldVisitor& v) {
  v.Ref("multiZones", _tfMultiZones);
  v.Ref("multiPoint", _tfMultiPoint);
  v.Ref("textMulti", _textMulti);
  v.Field("mulValues", _mulValues);
  v.Field("speed", _speed);
}

void UIBarRandom::Awake() {
  if (_tfMultiPoint)
    if (engine::RectTransform* parent = _tfMultiPoint->ParentRect()) _widthBar = parent->Size().x;
}

void UIBarRandom::Setup() {
  _isMoving = true;
  // Ends an earlier sweep, so that two routines don't both move the pointer.
  StopAllRoutines();
  ShowMulti();
  StartRoutine(MoveRoutine());
}

int UIBarRandom::GetMulti() {
  _isMoving = false;
  StopAllRoutines();
  return CurrentMulti();
}

float UIBarRandom::PointerX() const {
  return _tfMultiPoint ? _tfMultiPoint->AnchoredPosition.x : 0.0f;
}

int UIBarRandom::CurrentMulti() const {
  const float x = PointerX();
  // With markers at 100, 200 and 300 and values 2, 3 and 5, a pointer at 150 gives 3; at 200 it
  // gives 5, because the comparison is strict.
  for (size_t i = 0; i < _tfMultiZones.size(); ++i) {
    if (_tfMultiZones[i] && _tfMultiZones[i]->AnchoredPosition.x > x)
      return i < _mulValues.size() ? _mulValues[i] : 1;
  }
  return 1;
}

void UIBarRandom::ShowMulti() {
  if (_textMulti) _textMulti->SetText("x" + std::to_string(CurrentMulti()));
}

engine::Routine UIBarRandom::MoveRoutine() {
  while (_isMoving) {
    co_await engine::NextFrame();
    if (!_tfMultiPoint) co_return;
    // At speed 6, a frame of 1/60 s moves the pointer 6 units and one of 1/30 s moves it 12.
    float x = _tfMultiPoint->AnchoredPosition.x + GetWorld().GetTime().DeltaTime * _speed * 60.0f;
    if (x <= 0) {
      x = 1;
      _speed = std::fabs(_speed);
    } else if (x >= _widthBar) {
      x = _widthBar - 1;
      _speed = -std::fabs(_speed);
    }
    _tfMultiPoint->AnchoredPosition.x = x;
    ShowMulti();
  }
}

}  // namespace Game
