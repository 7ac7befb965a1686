#pragma once

#include "src/gameplay/GHolder.h"

namespace Game {

// The seven-slot holder of the SevenSlot mode (the only holder the game uses): a group is
// collectable once CountMatch equal objects have settled; a collected group gathers at its
// centre and shrinks away in 0.45 s, each object going back to the factory.
class G7Holder : public GHolder {
  VELMOTH_COMPONENT(G7Holder)

 public:
  void OnActive() override {}
  GObject* GetLatestMatchObject() const override;
  bool CanMatchInHolder() const override;
  void SortingHolderObjects() override;
  std::vector<GObject*> GetCollectableObjects(GObject* targetObj,
                                              std::vector<int>& indexs) override;
  engine::Routine RoutineCollectObject(IObjectFactory* factory, std::vector<GObject*> gobjs,
                                       std::function<void(engine::Vector3)> onComplete) override;
};

}  // namespace Game
