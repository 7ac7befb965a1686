#pragma once

#include <cstdint>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace Game {

// The moving multiplier bar of the level-complete screen: a pointer sweeps left and right
// across its parent rectangle, bouncing at the ends, and the zone under it gives the
// multiplier a rewarded advertisement would pay ("x2"). Positions are anchored x
// distances from the parent's left edge (the template anchors the pointer and the zone
// markers there). The zone of the pointer is the first marker, left to right, whose x lies
// past the pointer's; past the last marker the multiplier is 1.
//
// Fields: "multiZones" (markers, left to right), "multiPoint" (the pointer), "textMulti",
// "mulValues" (one per marker), "speed" (canvas units per 1/60 s, signed). Main thread only.
class UIBarRandom : public engine::Component {
  VELMOTH_COMPONENT(UIBarRandom)
 public:
  void Fields(engine::FieldVisitor& v) override;
  // The bar's width: that of the pointer's parent rectangle.
  void Awake() override;

  // Starts the pointer moving (again).
  void Setup();
  // Stops the pointer where it is and answers the multiplier under it.
  int GetMulti();
  // The multiplier under the pointer now.
  int CurrentMulti() const;

  bool IsMoving() const { return _isMoving; }
  float WidthBar() const { return _widthBar; }
  float PointerX() const;

 private:
  engine::Routine MoveRoutine();
  void ShowMulti();

  std::vector<engine::RectTransform*> _tfMultiZones;
  engine::RectTransform* _tfMultiPoint = nullptr;
  engine::Text* _textMulti = nullptr;
  std::vector<int32_t> _mulValues;
  float _speed = 6.0f;
  bool _isMoving = false;
  float _widthBar = 0;
};

}  // namespace Game
