/*
 * Turns the world's touches into down, up, click and drag calls on UI components. Update pairs
 * each touch with a Pointer by finger id: the Began phase hit-tests and stores the press and drag
 * receivers, and later phases call those stored targets wherever the finger has moved. Release is
 * the shared end of a gesture, reached from a lifted or cancelled touch, from a finger the input
 * has lost, and from OnDisable.
 */
#include "engine/canvas/EventSystem.h"

#include <algorithm>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/Graphic.h"
#include "engine/gfx/GfxScene.h"
#include "engine/input/Input.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

// Holds the event systems of every world in creation order, maintained by the constructor and
// destructor. Current therefore filters by world and returns the oldest enabled match.
std::vector<EventSystem*>& Instances() {
  static std::vector<EventSystem*> instances;
  return instances;
}

// Anything that receives a press: down, up or click.
struct PressReceiver {};

}  // namespace

void EventSystem::Fields(FieldVisitor& v) {
  v.Field("dragThreshold", DragThreshold);
}

EventSystem::EventSystem() {
  Instances().push_back(this);
}

EventSystem::~EventSystem() {
  std::erase(Instances(), this);
}

void EventSystem::Awake() {
  // Input is made first, so its input step runs before any Update reads touches.
  GetWorld().System<Input>();
}

EventSystem* EventSystem::Current(World& world) {
  for (EventSystem* e : Instances())
    if (&e->GetWorld() == &world && e->IsActiveAndEnabled()) return e;
  return nullptr;
}

std::vector<Graphic*> EventSystem::RaycastAll(Vector2 screen) const {
  std::vector<Graphic*> out;
  auto layers = GetWorld().System<GfxScene>().UiLayers();
  // Both levels are reversed, since layers and hits come back to front. With layers A then B, hits
  // a1, a2 in A and b1 in B, the result is b1, a2, a1.
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    auto* canvas = dynamic_cast<Canvas*>(*it);
    if (!canvas) continue;
    std::vector<Graphic*> hits;
    canvas->Raycast(screen, hits);
    out.insert(out.end(), hits.rbegin(), hits.rend());
  }
  return out;
}

Graphic* EventSystem::Raycast(Vector2 screen) const {
  auto all = RaycastAll(screen);
  return all.empty() ? nullptr : all.front();
}

template <class T>
T* EventSystem::Target::Get(World&) const {
  // Checked anew for each event, because a receiver can be destroyed or disabled in mid-gesture.
  // The cast also gives null when the component took the press for another interface, such as a
  // down handler that has no click handler.
  Component* c = Ref.Get();
  if (!c || !c->IsActiveAndEnabled()) return nullptr;
  return dynamic_cast<T*>(c);
}

template <class T>
EventSystem::Target EventSystem::FindHandler(Graphic* hit) const {
  if (!hit) return {};
  // Climbs from the hit graphic towards the root and stops at the first active component that
  // fits, so a press on a label inside a button reaches the button. With PressReceiver one of the
  // three press interfaces is enough, so a child that only handles down hides a click handler
  // above it.
  for (Transform* t = &hit->GetTransform(); t; t = t->Parent()) {
    for (const auto& c : t->Object().Components()) {
      if (!c->IsActiveAndEnabled()) continue;
      bool match;
      if constexpr (std::is_same_v<T, PressReceiver>) {
        match = dynamic_cast<IPointerDownHandler*>(c.get()) ||
                dynamic_cast<IPointerUpHandler*>(c.get()) ||
                dynamic_cast<IPointerClickHandler*>(c.get());
      } else {
        match = dynamic_cast<T*>(c.get()) != nullptr;
      }
      if (match) return {SceneRef<Component>(c.get())};
    }
  }
  return {};
}

void EventSystem::Release(Pointer& p, const PointerEventData& e, bool allowClick) {
  World& world = GetWorld();
  if (auto* up = p.Press.Get<IPointerUpHandler>(world)) up->OnPointerUp(e);
  // A click needs the finger to lift over the same receiver it pressed. Comparing receivers
  // instead of graphics lets the finger slide from a button's label to its background and still
  // click. The order is up, click, end of drag.
  if (allowClick && p.Press.Ref.IsSet()) {
    Target under = FindHandler<PressReceiver>(Raycast(e.Position));
    if (under.Ref == p.Press.Ref)
      if (auto* click = p.Press.Get<IPointerClickHandler>(world)) click->OnPointerClick(e);
  }
  if (p.Dragging)
    if (auto* drag = p.Drag.Get<IDragHandler>(world)) drag->OnEndDrag(e);
  p.Press = {};
  p.Drag = {};
  p.Dragging = false;
}

void EventSystem::Update() {
  World& world = GetWorld();
  Input& input = world.System<Input>();
  for (int i = 0; i < input.TouchCount(); ++i) {
    const Touch& touch = input.GetTouch(i);
    auto it = std::find_if(_pointers.begin(), _pointers.end(),
                           [&](const Pointer& p) { return p.FingerId == touch.FingerId; });
    PointerEventData e;
    e.FingerId = touch.FingerId;
    e.Position = touch.Position;
    e.Delta = touch.DeltaPosition;

    if (touch.Phase == TouchPhase::Began) {
      if (it == _pointers.end()) it = _pointers.insert(_pointers.end(), Pointer{});
      *it = Pointer{};
      it->FingerId = touch.FingerId;
      it->PressPosition = touch.Position;
      e.PressPosition = touch.Position;
      Graphic* hit = Raycast(touch.Position);
      it->Press = FindHandler<PressReceiver>(hit);
      it->Drag = FindHandler<IDragHandler>(hit);
      if (auto* down = it->Press.Get<IPointerDownHandler>(world)) down->OnPointerDown(e);
      continue;
    }
    if (it == _pointers.end()) continue;  // began while switched off
    e.PressPosition = it->PressPosition;
    Pointer& p = *it;
    if (touch.Phase == TouchPhase::Moved || touch.Phase == TouchPhase::Stationary ||
        touch.Phase == TouchPhase::Ended) {
      // The distance is measured from the press point, not per frame: with a threshold of 10, a
      // press at (100, 100) becomes a drag at (106, 108). Ended is included above so that a quick
      // flick whose last step crosses the threshold still gets its begin, drag and end calls.
      if (!p.Dragging && p.Drag.Ref.IsSet() &&
          glm::length(touch.Position - p.PressPosition) >= DragThreshold) {
        if (auto* drag = p.Drag.Get<IDragHandler>(world)) {
          p.Dragging = true;
          drag->OnBeginDrag(e);
          // Another receiver takes the gesture over: the press ends without a click.
          if (p.Press.Ref.IsSet() && !(p.Press.Ref == p.Drag.Ref)) {
            if (auto* up = p.Press.Get<IPointerUpHandler>(world)) up->OnPointerUp(e);
            p.Press = {};
          }
        }
      }
      if (p.Dragging && touch.DeltaPosition != Vector2(0))
        if (auto* drag = p.Drag.Get<IDragHandler>(world)) drag->OnDrag(e);
    }
    if (touch.Phase == TouchPhase::Ended || touch.Phase == TouchPhase::Canceled) {
      Release(p, e, touch.Phase == TouchPhase::Ended);
      _pointers.erase(it);
    }
  }
  // Fingers the input no longer reports (input switched off) end without a click.
  std::erase_if(_pointers, [&](Pointer& p) {
    if (input.FindFinger(p.FingerId)) return false;
    PointerEventData e;
    e.FingerId = p.FingerId;
    e.PressPosition = e.Position = p.PressPosition;
    Release(p, e, false);
    return true;
  });
}

void EventSystem::OnDisable() {
  // The list is emptied before any handler runs, so code called from Release finds no gestures in
  // progress here.
  auto pointers = std::move(_pointers);
  _pointers.clear();
  for (Pointer& p : pointers) {
    PointerEventData e;
    e.FingerId = p.FingerId;
    e.PressPosition = e.Position = p.PressPosition;
    if (auto t = GetWorld().System<Input>().FindFinger(p.FingerId)) e.Position = t->Position;
    Release(p, e, false);
  }
}

}  // namespace engine
