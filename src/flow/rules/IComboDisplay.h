#pragma once

namespace engine {
class RoutineOwner;
}

namespace Game {

// The combo display of the play screen, as the combo counter drives it. The play screen's
// combo widget implements it; the combo counter keeps a non-owning pointer for its whole life.
// It stands here, below both, so that gameplay's counter and the screen's widget meet on it.
class IComboDisplay {
 public:
  virtual ~IComboDisplay() = default;

  // Shows the combo text "Combo x{0}" with `combo` when `combo` > 0, hides it otherwise.
  virtual void SetCombo(int combo) = 0;
  // Fills the combo gauge to duration / maxDuration (0 to 1).
  virtual void SetDuration(float duration, float maxDuration) = 0;
  // No combo text, empty gauge.
  virtual void Reset() = 0;
  // The owner the combo countdown runs on; the countdown stops with it.
  virtual engine::RoutineOwner& RoutineHost() = 0;
};

}  // namespace Game
