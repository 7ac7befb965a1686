#pragma once

#include <functional>

#include "engine/routine/Routine.h"

namespace Game {

class IComboDisplay;

// Counts consecutive collections (the combo) and runs the combo's countdown. Created by the
// play controller at set-up with the play screen's combo display, and kept for the whole play
// session. A chain starts with a first collection that has no time limit; from the second
// collection on, the next one must come within DurationCombo seconds of unpaused play, or
// the count drops back to 0. The countdown runs as a routine on the display's routine host
// and reads scaled game time. Main thread only.
class ComboController {
 public:
  // `comboUI` must outlive this controller. `playSfxCombo`, when given, plays combo sound
  // number n (0 for the first collection of a chain).
  explicit ComboController(IComboDisplay* comboUI, std::function<void(int)> playSfxCombo = {});
  ~ComboController();
  ComboController(const ComboController&) = delete;
  ComboController& operator=(const ComboController&) = delete;

  // Freezes (true) or resumes (false) the combo countdown; set together with the play
  // controller's pause.
  void SetPause(bool enabled) { _isPause = enabled; }
  bool IsPause() const { return _isPause; }
  // Count 0, display reset. Called at every level start; a countdown still running keeps
  // running and, when it ends, breaks the (already empty) chain again.
  void Reset();
  // The count, but at least 1: the stars a collection earns right after AddCombo.
  int GetCombo() const;
  // One collection: AddCombo(0, false).
  void TriggerMatch() { AddCombo(0, false); }
  // One collection (or, with `reset`, a break of the chain without a collection). `combo` is
  // not used.
  void AddCombo(int combo, bool reset);
  // The chain breaks: count 0, no time left, text hidden, gauge empty.
  void OnResetCombo();

  // Seconds left before the chain breaks (0 without a running countdown).
  float Duration() const { return _duration; }
  // The raw count of collections in the current chain.
  int Count() const { return _combo; }
  bool CountdownRunning() const { return _routineCombo.IsRunning(); }

 private:
  engine::Routine RoutineCombo();

  IComboDisplay* _comboUI;
  int _combo = 0;
  float _duration = 0;
  bool _isPause = false;
  engine::RoutineHandle _routineCombo;
  std::function<void(int)> _playSfxCombo;
};

}  // namespace Game
