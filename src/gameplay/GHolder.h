#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/models/Aabb.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "src/gameplay/HolderSlots.h"

namespace engine {
class Collider;
class SceneObject;
}  // namespace engine

namespace Game {

class GObject;
class IGameController;
class IObjectFactory;

// The bar of slots under the play area into which picked objects fly. The base keeps the slot
// bookkeeping (HolderSlots) and the operations every holder shares: where a picked object goes
// (right after the last object with its identifier), undo restores, throws back onto the
// board, slot positions and the spin of the held objects. The collection rules and animation
// are the concrete holder's (G7Holder).
//
// Life cycle: a copy of the holder asset is placed under the play controller, which calls
// Setup once and Reset at every level start (after StoreObject3Ds gave the previous objects
// back). The slot map always shows the final arrangement at once; the objects catch up frame
// by frame, and only settled objects (in a slot and not flying) count for matches and hints.
// The number of slots is the number of slot markers of the asset. Main thread only.
class GHolder : public engine::Component {
 public:
  using Slots = HolderSlots<GObject>;

  // Speed of the objects thrown back onto the board, world units per second along +Z.
  static constexpr float ThrowSpeed = 10;
  // Seconds from a throw to its completion callback.
  static constexpr float ThrowSeconds = 0.5f;

  // Part of a thrown object's slot x kept in its aim, so a row thrown together lands spread.
  static constexpr float ThrowSpread = 0.8f;

  // Where thrown objects land: each is aimed at `Aim` (on the ground), shifted along x by
  // ThrowSpread of its slot's x, kept `Area`'s walls apart, and passes over `Wall`, the wall
  // between the holder and the play area (world bounds). See ThrowArc.
  struct ThrowLanding {
    engine::Vector3 Aim{0, 0, 0};
    engine::Aabb Wall;
    // The play area between the inner faces of its walls (x and z are read).
    engine::Aabb Area;
  };

  // Plays the throw sound; set by whoever owns the sounds. Empty: silent.
  std::function<void()> PlaySfxThrowObject;

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  // The slot markers, left to right (the asset sets them); every slot becomes empty.
  void SetSlotMarkers(std::vector<engine::SceneObject*> markers);
  void Update() override;

  // The rotation that presents a held object to the gameplay camera: the camera's own, so a
  // camera looking straight down sees the objects' fronts, as a camera looking ahead would
  // (identity without a camera).
  engine::Quaternion Facing() const;

  // Keeps the controller (which must outlive the holder), places the holder under
  // `holderAnchor` (a screen point) and makes every slot empty.
  void Setup(IGameController* controller, const engine::Vector2& holderAnchor);
  // Places the holder under the screen point (the banner changed). Without ground under it
  // the holder stays where it is (logged).
  void UpdatePosition(const engine::Vector2& screenPoint);
  // Every slot empty.
  void Reset();
  // Gives every held object back to the factory and empties those slots, so a second call
  // gives nothing back again.
  void StoreObject3Ds();
  // World position of slot `index`: one unit in front of its marker towards the gameplay
  // camera, on the camera's ray to the marker; the origin when that ray meets no ground.
  engine::Vector3 GetSlotPosition(int index) const;
  int GetRemainingSlot() const { return _itemInHolders.RemainingSlots(); }
  // The identifier the hint works on, or "". Defined with GObject complete, in the source.
  std::string GetHintObjectID() const;
  // The held objects in slot order.
  std::vector<GObject*> GetHolderObjects() const { return _itemInHolders.Items(); }
  bool CanAddObject() const { return _itemInHolders.CanAdd(); }
  bool IsEmpty() const { return _itemInHolders.IsEmpty(); }
  bool IsFull() const { return _itemInHolders.IsFull(); }
  int SlotCount() const { return _itemInHolders.Count(); }
  const Slots& ItemInHolders() const { return _itemInHolders; }

  // Takes a picked object: it becomes a holder object and flies to its slot; objects in the
  // way move one slot over. `onComplete`, when given, runs once it has arrived. False (object
  // untouched) when every slot is taken or the object is held already.
  bool AddObject(GObject* obj, std::function<void()> onComplete = {});
  // Puts `obj` back into slot `index` (undo), shifting the objects from there on. False
  // (object untouched) when every slot is taken or it is held already.
  bool RevertObject(int index, GObject* obj);
  // Empties the holder onto the board: every held object becomes a board object again and is
  // pushed towards the board; 0.5 s later `onComplete` gets them, in slot order.
  void ThrowAllObjectsOutHolder(std::function<void(std::vector<GObject*>)> onComplete);
  // Throws `obj` back onto the board; the objects behind it close up. `onComplete` runs once,
  // 0.5 s later, told whether `obj` was in a slot (when it was not, nothing changed and the
  // caller must not list it on the board). Returns the same.
  bool ThrowTargetObjectOutHolder(GObject* obj, std::function<void(bool thrown)> onComplete);
  // Throws an object that is not held from the position of slot `slot` (clamped to the
  // slots) onto the board, as the throws above do (undo of a completed group).
  void ThrowFromSlot(GObject* obj, int slot);
  // Where the throws land from now on; without a landing (the default) a thrown object is
  // pushed along +Z at ThrowSpeed from where it stands.
  void SetThrowLanding(std::optional<ThrowLanding> landing) { _throwLanding = landing; }
  const std::optional<ThrowLanding>& GetThrowLanding() const { return _throwLanding; }

  // Called at the start of every collection animation.
  virtual void OnActive() = 0;
  // The object in the highest occupied slot whose identifier fills at least CountMatch
  // occupied slots, or null.
  virtual GObject* GetLatestMatchObject() const = 0;
  // Whether a settled group of CountMatch equal objects stands in the holder.
  virtual bool CanMatchInHolder() const = 0;
  // Closes the gaps: the held objects fly to slots 0, 1, 2, ... in their order.
  virtual void SortingHolderObjects() = 0;
  // Takes one settled group out of the slots (see HolderSlots::TakeGroup): its slot numbers go
  // to `indexs`, its objects are returned, both in slot order; empty when none is complete.
  virtual std::vector<GObject*> GetCollectableObjects(GObject* targetObj,
                                                      std::vector<int>& indexs) = 0;
  // The collection animation of `gobjs`; each object goes back to `factory` when its part
  // ends, then `onComplete` gets the group's centre (world). Takes 0.45 s.
  virtual engine::Routine RoutineCollectObject(IObjectFactory* factory, std::vector<GObject*> gobjs,
                                               std::function<void(engine::Vector3)> onComplete) = 0;

 protected:
  // Sends every moved object flying to its new slot.
  void FlyToSlots(const std::vector<Slots::Move>& moves);
  IGameController* GameController() const { return _gameController; }
  Slots& MutableSlots() { return _itemInHolders; }

 private:
  engine::Routine WaitFor(float seconds, std::function<void()> callback);
  // Makes `obj` a board object again and sends it on its way to the landing.
  void Throw(GObject& obj);

  std::vector<engine::SceneObject*> _objSlots;
  engine::Collider* _collider = nullptr;
  float _rotation = 0;
  Slots _itemInHolders;
  IGameController* _gameController = nullptr;
  std::optional<ThrowLanding> _throwLanding;
};

}  // namespace Game
