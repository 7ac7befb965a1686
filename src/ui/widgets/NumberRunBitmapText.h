#pragma once

#include "src/ui/widgets/NumberCountUp.h"

namespace Game {

class BitmapNumberUI;

// Counts the number shown by the BitmapNumberUI beside it towards a new value
// (NumberCountUp). A Run during a run keeps that run going and restarts its interval
// towards the new target, from the value shown at that moment (so the number never jumps
// back).
class NumberRunBitmapText : public NumberCountUp {
  VELMOTH_COMPONENT(NumberRunBitmapText)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;

  void Run(int number) { RetargetCount(number); }
  void RefreshNumberText(int value) override;

 private:
  BitmapNumberUI* _numberText = nullptr;
};

}  // namespace Game
