#pragma once

#include <span>

#include "engine/canvas/LayoutGroup.h"
#include "engine/core/EnumNames.h"

namespace engine {

// Children in cells of CellSize, filled row by row from the top-left; the number of
// columns is ConstraintCount when Constraint is FixedColumnCount, otherwise as many as fit.
class GridLayoutGroup : public LayoutGroup {
  VELMOTH_COMPONENT(GridLayoutGroup)
 public:
  enum class ConstraintMode : int32_t { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

  Vector2 CellSize{100, 100};
  Vector2 Spacing{0, 0};
  ConstraintMode Constraint = ConstraintMode::Flexible;
  int32_t ConstraintCount = 2;

  void Fields(FieldVisitor& v) override;
  void Arrange() override;
};

// The member names templates may write for this enumeration (engine/core/EnumNames.h).
inline constexpr EnumName kConstraintModeNames[] = {
    {"Flexible", 0}, {"FixedColumnCount", 1}, {"FixedRowCount", 2}};
constexpr std::span<const EnumName> EnumNames(GridLayoutGroup::ConstraintMode) {
  return kConstraintModeNames;
}

}  // namespace engine
