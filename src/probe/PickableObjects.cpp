/*
 * Finds, for each active board object, a screen pixel where a touch would pick it. List projects
 * the object's bounds to a screen rectangle with ProjectedRect, then probes a grid of points in
 * it. A point counts when the player's own ray cast returns that object and ControlAt finds no
 * control on top. Objects with no such point are skipped.
 */
#include "src/probe/PickableObjects.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/Selectable.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/GameplayController.h"
#include "src/gameplay/PlayerController.h"
#include "src/gameplay/TutorialStep.h"

namespace Game {
namespace {

// Points tried across the projected bounds, per axis: the middle first, then outwards.
constexpr std::array<float, 7> kSpread = {0.5f, 0.35f, 0.65f, 0.2f, 0.8f, 0.1f, 0.9f};

// A control of some canvas would take a touch at `point` (the top graphic hit belongs to a
// button, toggle or slider).
bool ControlAt(engine::EventSystem* events, engine::Vector2 point) {
  // Without an event system no control can be found, so nothing blocks the point.
  if (!events) return false;
  engine::Graphic* top = events->Raycast(point);
  if (!top) return false;
  // The graphic hit may be a label or icon inside a control, so its parents are searched too.
  // Interactable is not read here, so that flag alone does not let a touch through.
  for (engine::Transform* t = &top->GetTransform(); t; t = t->Parent())
    if (auto* s = t->Object().GetComponent<engine::Selectable>(); s && s->IsActiveAndEnabled())
      return true;
  return false;
}

// The screen rectangle the object's bounds project to (pixels, bottom-left origin).
bool ProjectedRect(const engine::Camera& camera, const engine::Aabb& box, engine::Vector2& min,
                   engine::Vector2& max) {
  if (box.IsEmpty()) return false;
  // Starting from the opposite extremes makes the first corner set both min and max.
  min = engine::Vector2(std::numeric_limits<float>::max());
  max = engine::Vector2(std::numeric_limits<float>::lowest());
  // Each bit of i picks Max or Min on one axis: i = 5 (binary 101) gives Max.x, Min.y, Max.z.
  for (int i = 0; i < 8; ++i) {
    const engine::Vector3 corner((i & 1) ? box.Max.x : box.Min.x, (i & 2) ? box.Max.y : box.Min.y,
                                 (i & 4) ? box.Max.z : box.Min.z);
    const engine::Vector3 p = camera.WorldToScreenPoint(corner);
    // One corner behind the camera rejects the whole box, as its projection would not bound the
    // object. Written as a negation, the test also rejects a NaN depth.
    if (!(p.z > 0)) return false;  // behind the camera
    min = glm::min(min, engine::Vector2(p));
    max = glm::max(max, engine::Vector2(p));
  }
  return true;
}

}  // namespace

std::vector<PickableObject> PickableObjects::List(const GameplayController& controller) {
  std::vector<PickableObject> out;
  GBoard* board = controller.Board();
  PlayerController* player = controller.Player();
  engine::Camera* camera = controller.CameraGameplay();
  if (!board || !player || !camera) return out;
  engine::World& world = board->GetWorld();
  engine::EventSystem* events = engine::EventSystem::Current(world);
  const float width = static_cast<float>(world.ScreenWidth());
  const float height = static_cast<float>(world.ScreenHeight());
  const GObject* ringed = nullptr;
  if (const TutorialStep* tutorial = controller.Tutorial(); tutorial && !tutorial->IsFinished()) {
    const auto objects = tutorial->TutorialObjects();
    // Once the step has passed the last tutorial object, nothing is ringed.
    if (tutorial->Step() < static_cast<int>(objects.size())) ringed = objects[tutorial->Step()];
  }
  for (GObject* obj : board->Objects()) {
    if (!obj->Object().ActiveInHierarchy()) continue;
    engine::Vector2 min, max;
    if (!ProjectedRect(*camera, obj->Bounds(), min, max)) continue;
    bool found = false;
    engine::Vector2 at{0};
    // Rows are the outer loop, so all seven columns of the middle row are tried before the row at
    // 0.35; at most 49 points are probed per object.
    for (float fy : kSpread) {
      for (float fx : kSpread) {
        // Whole pixels, as a pointer gives them (the window adds half a pixel back).
        const engine::Vector2 p(std::floor(min.x + (max.x - min.x) * fx) + 0.5f,
                                std::floor(min.y + (max.y - min.y) * fy) + 0.5f);
        // The bounds may reach past the screen edge, so each point is checked, not the rectangle.
        if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) continue;
        // The rectangle is looser than the object's shape, so a point in it may hit a nearer
        // object or nothing.
        if (player->ObjectUnder(p) != obj || ControlAt(events, p)) continue;
        at = p;
        found = true;
        break;
      }
      // The break above leaves only the column loop; this one ends the rows.
      if (found) break;
    }
    if (!found) continue;
    PickableObject entry;
    entry.Object = obj->Object().Id();
    entry.ID = obj->ID;
    entry.ScreenPoint = at;
    entry.TutorialTarget = obj == ringed;
    // An object without a body counts as resting.
    entry.Resting = !obj->Body() || obj->Body()->IsSleeping();
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace Game
