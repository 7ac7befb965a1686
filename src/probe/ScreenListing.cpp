/*
 * Turns the live canvas tree into plain data: which screens are up, their texts, and their buttons
 * with screen positions. List walks the screen manager's layers first and notes the root object
 * above each layer, then uses those roots to tell overlays from managed screens. Both kinds go
 * through Describe, which gathers active texts and buttons and uses ScreenBox and Reaches to place
 * and test each button. For managed screens List then fills in what only the manager knows.
 */
#include "src/probe/ScreenListing.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "engine/canvas/Animator.h"
#include "engine/canvas/Button.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "src/ui/UIController.h"
#include "src/ui/UIManager.h"
#include "src/ui/UIVisibleData.h"

namespace Game {
namespace {

using Velmoth::Common::UI::UIController;
using Velmoth::Common::UI::UIManager;

std::string PathBelow(const engine::SceneObject& root, const engine::SceneObject& object) {
  // Built from the object upwards, each name put in front: "Ok" inside "Panel" gives "Panel/Ok".
  // The root itself gives an empty path.
  std::string path;
  for (const engine::Transform* t = &object.GetTransform(); t && &t->Object() != &root;
       t = t->Parent())
    path = path.empty() ? t->Object().Name() : t->Object().Name() + "/" + path;
  return path;
}

// The screen rectangle of `rect`, through its canvas's placement.
bool ScreenBox(engine::RectTransform& rect, ListedButton& out) {
  engine::Canvas* canvas = rect.GetCanvas();
  if (!canvas) return false;
  engine::Vector3 corners[4];
  rect.GetWorldCorners(corners);
  engine::Vector2 min(std::numeric_limits<float>::max());
  engine::Vector2 max(std::numeric_limits<float>::lowest());
  // Taking min and max over all four corners gives an upright box even when the rectangle is
  // rotated.
  for (const auto& c : corners) {
    const engine::Vector2 p = canvas->WorldToScreen(c);
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  out.X = min.x;
  out.Y = min.y;
  out.Width = max.x - min.x;
  out.Height = max.y - min.y;
  out.Center = (min + max) * 0.5f;
  return true;
}

// A touch at `point` reaches `button`: the top graphic hit there lies at or below it.
bool Reaches(engine::EventSystem* events, const engine::Button& button, engine::Vector2 point) {
  // Without an event system no button is reported as reachable.
  if (!events) return false;
  engine::Graphic* top = events->Raycast(point);
  // The walk up lets a label or icon inside the button count as the button. When nothing is hit, t
  // starts null and the answer is false.
  for (engine::Transform* t = top ? &top->GetTransform() : nullptr; t; t = t->Parent())
    if (&t->Object() == &button.Object()) return true;
  return false;
}

}  // namespace

ListedScreen ScreenListing::Describe(engine::SceneObject& root) {
  ListedScreen screen;
  screen.Name = root.Name();
  screen.Visible = root.ActiveInHierarchy();
  if (auto* animator = root.GetComponent<engine::Animator>()) {
    screen.Animation = animator->CurrentState();
    screen.Animating = animator->IsActiveAndEnabled() && animator->IsPlaying();
  }
  // Groups multiply up to the top of the tree, starting from the default of 1: 0.5 on the root
  // under a parent of 0.8 gives 0.4.
  for (const engine::Transform* t = &root.GetTransform(); t; t = t->Parent())
    if (auto* group = t->Object().GetComponent<engine::CanvasGroup>()) screen.Alpha *= group->Alpha;
  engine::EventSystem* events = engine::EventSystem::Current(root.GetWorld());
  for (engine::Text* text : root.GetComponentsInChildren<engine::Text>()) {
    // Empty texts are left out, which also matters to List: an overlay with only empty texts and
    // no buttons is dropped.
    if (!text->IsActiveAndEnabled() || text->GetText().empty()) continue;
    screen.Texts.push_back({PathBelow(root, text->Object()), text->GetText()});
  }
  for (engine::Button* button : root.GetComponentsInChildren<engine::Button>()) {
    if (!button->IsActiveAndEnabled()) continue;
    ListedButton entry;
    entry.Path = PathBelow(root, button->Object());
    if (auto* label = button->Object().GetComponentInChildren<engine::Text>())
      entry.Label = label->GetText();
    auto* rect = button->Object().GetComponent<engine::RectTransform>();
    // A button with no rectangle or no canvas has no place on the screen and is left out.
    if (!rect || !ScreenBox(*rect, entry)) continue;
    entry.Interactable = button->Interactable;
    // Needs the Center that ScreenBox has just written, so it must come after it.
    entry.Reachable = Reaches(events, *button, entry.Center);
    screen.Buttons.push_back(std::move(entry));
  }
  return screen;
}

ScreenStackListing ScreenListing::List(engine::World& world) {
  ScreenStackListing out;
  // The roots that hold the manager's layers; every other active root canvas is an overlay.
  std::unordered_set<const engine::SceneObject*> managerRoots;
  // Without a manager Interactable stays false, no roots are noted, and every active root canvas
  // is treated as an overlay.
  if (UIManager* manager = UIManager::Instance()) {
    out.Interactable = manager->IsUIInteractable();
    const auto& layers = manager->UILayers();
    // The counter is signed so that it can pass below zero and end the loop.
    for (int layer = static_cast<int>(layers.size()) - 1; layer >= 0; --layer) {
      if (engine::SceneObject* root = layers[static_cast<size_t>(layer)]) {
        const engine::Transform* t = &root->GetTransform();
        while (t->Parent()) t = t->Parent();
        // The loop over the world's roots compares root objects, so the topmost parent is stored,
        // not the layer object itself.
        managerRoots.insert(&t->Object());
      }
      for (const auto& set : manager->LayerStack(layer)) {
        // The last controller in a set is its top screen, hence the reverse walk.
        for (auto it = set->ActiveControllers.rbegin(); it != set->ActiveControllers.rend(); ++it) {
          UIController* controller = it->Controller.Get();
          if (!controller) continue;
          ListedScreen screen = Describe(controller->Object());
          screen.Layer = layer;
          // Replaces the value Describe took from the object's activity: a screen can be active
          // without being in the manager's shown set.
          screen.Visible = manager->IsVisible(controller);
          screen.Closing = controller->IsClosing();
          out.Screens.push_back(std::move(screen));
        }
      }
    }
  }
  for (engine::SceneObject* root : world.Roots()) {
    // Skipping the manager's roots keeps its screens from being listed twice. Overlays keep the
    // default Layer of -1.
    if (!root->ActiveInHierarchy() || managerRoots.count(root)) continue;
    auto* canvas = root->GetComponentInChildren<engine::Canvas>();
    if (!canvas || !canvas->IsActiveAndEnabled()) continue;
    ListedScreen overlay = Describe(*root);
    // A canvas with nothing to read or press is left out.
    if (overlay.Texts.empty() && overlay.Buttons.empty()) continue;
    out.Overlays.push_back(std::move(overlay));
  }
  return out;
}

}  // namespace Game
