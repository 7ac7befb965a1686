#pragma once

#include "engine/core/Math.h"

namespace engine {

// One finger's event as the EventSystem delivers it. Positions in screen pixels, origin
// bottom-left.
struct PointerEventData {
  int FingerId = 0;
  Vector2 Position{0, 0};
  Vector2 Delta{0, 0};
  Vector2 PressPosition{0, 0};
};

// Interfaces a component implements to receive touches from the EventSystem. The
// receiver is the nearest component at or above the touched graphic that implements the
// interface; all calls come during Update on the main thread.
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};

// Released (or cancelled) after a down on the same receiver; `e.Position` is where.
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};

// Down and up on the same receiver, without a drag taken over by another receiver.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};

// Moves past the drag threshold after a down on or below the receiver.
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& e) = 0;
  virtual void OnDrag(const PointerEventData& e) = 0;
  virtual void OnEndDrag(const PointerEventData& e) = 0;
};

}  // namespace engine
