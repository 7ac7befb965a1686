#pragma once

#include "src/ui/widgets/BitmapNumberRow.h"

namespace Game {

// A number drawn as a sign picture followed by one picture per digit, laid out as a
// centred row (BitmapNumberRow). Every frame the sign and the shown digits take the sign's
// colour with alpha `alpha`.
class BitmapNumber2 : public BitmapNumberRow {
  VELMOTH_COMPONENT(BitmapNumber2)
 public:
  void LateUpdate() override;

  void ShowNumber(int number) { LayOutRow(number); }
  // The sign's width plus the widths of every listed digit image, shown or not.
  float GetWidth() const;
};

}  // namespace Game
