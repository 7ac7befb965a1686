/*
 * Answers match queries from the slot bookkeeping and plays the animation that removes a completed
 * group. GetCollectableObjects takes the group out of the slots, the routine works on the objects
 * it is given, and SortingHolderObjects sends the remaining ones flying into the gaps. The routine
 * itself does not touch the slots, so they are already free while the group is still gathering.
 */
#include "src/gameplay/G7Holder.h"

#include <memory>

#include "engine/core/Assert.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"
#include "src/core/C.h"
#include "src/gameplay/GObject.h"
#include "src/objects/IObjectFactory.h"

namespace Game {

GObject* G7Holder::GetLatestMatchObject() const {
  return ItemInHolders().LatestMatch();
}

bool G7Holder::CanMatchInHolder() const {
  return ItemInHolders().CanMatch();
}

void G7Holder::SortingHolderObjects() {
  FlyToSlots(MutableSlots().Pack());
}

std::vector<GObject*> G7Holder::GetCollectableObjects(GObject* targetObj,
                                                      std::vector<int>& indexs) {
  VELMOTH_ASSERT(targetObj != nullptr, "collecting for no object");
  return MutableSlots().TakeGroup(*targetObj, indexs);
}

engine::Routine G7Holder::RoutineCollectObject(IObjectFactory* factory, std::vector<GObject*> gobjs,
                                               std::function<void(engine::Vector3)> onComplete) {
  OnActive();
  engine::Vector3 centre(0);
  for (GObject* obj : gobjs) centre += obj->GetTransform().Position();
  // An empty group skips the division by zero: its centre stays the origin, the wait finds the
  // counter at 0 and onComplete still runs.
  if (!gobjs.empty()) centre /= static_cast<float>(gobjs.size());

  // Shared with the tween callbacks, which may outlive this routine when it is stopped.
  auto running = std::make_shared<int>(0);
  const float gather = C::AnimationConfig::TimeMatchObject;
  const float shrink = C::AnimationConfig::TimeAddObject * 0.5f;
  // Unturned, as the holder presents its objects to the camera.
  const engine::Vector3 unturned = engine::math::ToEuler(Facing());
  for (GObject* obj : gobjs) {
    engine::Transform& t = obj->GetTransform();
    // Counted before its sequence is built: three objects bring it to 3, and each completion takes
    // one off until the wait below sees 0.
    ++*running;
    engine::Tween::Sequence()
        .Append(engine::DoMove(t, centre, gather).SetEase(engine::Ease::InBack))
        .Join(engine::DoRotate(t, unturned, gather))
        .Append(engine::DoScale(t, 0.0f, shrink).SetEase(engine::Ease::InBack))
        .Join(engine::DoMove(t, engine::Vector3(centre.x, -0.5f, centre.z), shrink))
        .SetTarget(&obj->Object())
        .OnComplete([running, factory, &t] {
          // Counted down even without a factory, otherwise the wait would never end.
          --*running;
          if (factory) factory->StoreObject3D(&t);
        });
  }
  // The frame keeps the counter alive while it waits; the lambda only points at it.
  const int* left = running.get();
  co_await engine::Until([left] { return *left <= 0; });
  if (onComplete) onComplete(centre);
}

}  // namespace Game
