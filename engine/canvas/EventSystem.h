#pragma once

#include <vector>

#include "engine/canvas/PointerEvents.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/SceneRef.h"

namespace engine {

class Graphic;
class World;

// Delivers the world's touches to the canvases. Each Update it reads the Input touches,
// hit-tests every drawing canvas front to back (highest sorting order first, within a
// canvas the last drawn first) and sends down, up, click and drag calls to the
// components of the front-most graphic (see PointerEvents.h). Switched off (component
// disabled or its object inactive) it delivers nothing, and the presses and drags in
// progress are ended with an up and no click. A press that began while it was off is
// ignored until the finger lifts. One per world; created by the scene or by a template.
class EventSystem : public Component {
  VELMOTH_COMPONENT(EventSystem)
 public:
  // Pixels a finger moves before a press turns into a drag.
  float DragThreshold = 10;

  EventSystem();
  ~EventSystem() override;
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void Update() override;
  void OnDisable() override;

  // The graphics under a screen point that take touches, front-most first.
  std::vector<Graphic*> RaycastAll(Vector2 screen) const;
  // The front-most of them, or null.
  Graphic* Raycast(Vector2 screen) const;
  bool IsPointerOverUi(Vector2 screen) const { return Raycast(screen) != nullptr; }

  // The enabled event system of a world, or null.
  static EventSystem* Current(World& world);

 private:
  // The component that took a press or a drag, held across the frames of the gesture; it
  // may be destroyed meanwhile, and then the gesture's later events go nowhere.
  struct Target {
    SceneRef<Component> Ref;
    template <class T>
    T* Get(World& world) const;
  };
  struct Pointer {
    int FingerId = 0;
    Vector2 PressPosition{0, 0};
    Target Press;
    Target Drag;
    bool Dragging = false;
  };
  template <class T>
  Target FindHandler(Graphic* hit) const;
  void Release(Pointer& p, const PointerEventData& e, bool allowClick);

  std::vector<Pointer> _pointers;
};

}  // namespace engine
