/*
 * Turns the running level into a PlayView and screen points for touches. Observe reads the holder,
 * the board, the boosters and the countdown in turn, and asks PointOn for a touch point on each
 * board object, listing as seen those that give one. BoosterPoint separately finds where a
 * booster's button lies. Nothing is kept between calls, so a view or point holds for the moment it
 * was taken.
 */
#include "src/autoplay/BoardObserver.h"

#include "engine/camera/Camera.h"
#include "engine/canvas/RectTransform.h"
#include "engine/scene/SceneObject.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/GHolder.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/GameplayController.h"
#include "src/gameplay/PlayerController.h"
#include "src/screens/PlayUI.h"
#include "src/screens/UIBtnBooster.h"
#include "src/ui/UIManager.h"

namespace Game {
namespace {

// Null while the play screen is absent or has no button of `type`; callers must check. The first
// match wins.
const UIBtnBooster* ButtonOf(const GameplayController& controller, ResourceID type) {
  const PlayUI* ui = controller.Screen();
  if (!ui) return nullptr;
  for (const UIBtnBooster* b : ui->Boosters())
    if (b && b->Type == type) return b;
  return nullptr;
}

// The button is on screen, unlocked and takes touches.
bool Usable(const UIBtnBooster& button) {
  if (!button.Object().ActiveInHierarchy() || !button.CanTouch()) return false;
  const engine::SceneObject* lock = button.LockOverlay();
  return !(lock && lock->ActiveInHierarchy());
}

}  // namespace

std::optional<engine::Vector2> BoardObserver::PointOn(const GameplayController& controller,
                                                      const GObject& obj) {
  const engine::Camera* camera = controller.CameraGameplay();
  const PlayerController* player = controller.Player();
  if (!camera || !player) return std::nullopt;
  const engine::Aabb b = obj.Bounds();
  if (b.IsEmpty()) return std::nullopt;
  const engine::Vector3 c = b.Center();
  // 0.3 of the full size puts the side samples 60 % of the way from the centre to the faces: a box
  // from x = -1 to 1 is sampled at -0.6 and 0.6.
  const engine::Vector3 h = b.Size() * 0.3f;
  // The top first: the camera looks down on the pile, and a finger aims at what it sees.
  const engine::Vector3 samples[] = {{c.x, b.Max.y, c.z},   c,
                                     {c.x - h.x, c.y, c.z}, {c.x + h.x, c.y, c.z},
                                     {c.x, c.y, c.z - h.z}, {c.x, c.y, c.z + h.z}};
  for (const engine::Vector3& s : samples) {
    const engine::Vector2 p(camera->WorldToScreenPoint(s));
    // Compared by address, so another object in front, even one with the same ID, rejects this
    // sample and the next is tried.
    if (player->ObjectUnder(p) == &obj) return p;
  }
  return std::nullopt;
}

PlayView BoardObserver::Observe(const GameplayController& controller,
                                const PlayerProfile& profile) {
  PlayView view;
  if (const GHolder* holder = controller.Holder()) {
    for (const GObject* o : holder->GetHolderObjects())
      if (o) view.Holder.push_back(o->ID);
    view.FreeSlots = holder->GetRemainingSlot();
  }
  if (const GBoard* board = controller.Board()) {
    const auto objects = board->Objects();
    // Taken from the whole list, so objects that PointOn finds no point for still count.
    view.BoardObjects = static_cast<int>(objects.size());
    for (const GObject* o : objects)
      if (o)
        if (auto p = PointOn(controller, *o)) view.Seen.push_back({o->ID, *p});
  }
  // Objects still to drop count as board objects too, so the total doesn't read 0 while a level is
  // filling.
  view.BoardObjects += static_cast<int>(controller.PendingDrops());
  for (ResourceID type : {ResourceID::Hint, ResourceID::Time, ResourceID::Undo}) {
    const UIBtnBooster* button = ButtonOf(controller, type);
    const int stock = profile.GetCountBooster(type);
    if (button && Usable(*button) && stock > 0) view.Boosters[type] = stock;
  }
  view.UndoRecords = static_cast<int>(controller.RevertDatas().size());
  view.HasCountdown = controller.CurrentLevelData().Duration > 0;
  view.TimeLeft = controller.CurrentTimer();
  return view;
}

std::optional<engine::Vector2> BoardObserver::BoosterPoint(const GameplayController& controller,
                                                           ResourceID type) {
  // Asks only for the button, not whether it is usable or in stock; Observe's Boosters tells that.
  const UIBtnBooster* button = ButtonOf(controller, type);
  auto* manager = Velmoth::Common::UI::UIManager::Instance();
  if (!button || !manager) return std::nullopt;
  auto* rect = button->Object().GetComponent<engine::RectTransform>();
  if (!rect) return std::nullopt;
  const engine::ScreenRect r = manager->GetScreenRect(rect);
  return engine::Vector2{r.X + r.Width / 2, r.Y + r.Height / 2};
}

}  // namespace Game
