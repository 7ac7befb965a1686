#pragma once

#include "src/ui/widgets/BitmapNumberBase.h"

namespace Game {

// Shows a non-negative integer with one UI image per digit (digit pictures and copies as
// in BitmapNumberBase). ShowNumber activates one image per digit, each at its picture's
// natural size; a layout group on the parent places them.
class BitmapNumber : public BitmapNumberBase {
  VELMOTH_COMPONENT(BitmapNumber)
 public:
  // Clamps to 0..MaxNumber() (negative numbers have no picture and show as 0).
  void ShowNumber(int number) { ShowDigits(number); }
};

}  // namespace Game
