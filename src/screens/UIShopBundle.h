#pragma once

#include <vector>

#include "engine/scene/SceneRef.h"
#include "src/screens/UIShopItem.h"

namespace Game {

// A bundle of the shop ("ShopUI"): a panel with the entry's name, its icon, "x2500" for its
// coins and one reward row (copied from the template's sample, icon and "x2") for every
// other resource, in the entry's order; the label image shows only where the entry has one
// (no entry has one in this build). Bought with the inherited buy button.
class UIShopBundle : public UIShopItem {
  VELMOTH_COMPONENT(UIShopBundle)
 public:
  // UIShopItem's fields and "imgPanel", "textTitle", "sampleReward", "imgTag".
  void Fields(engine::FieldVisitor& v) override;
  void Setup(const IAPData& data) override;

  // The reward rows made by Setup, in order.
  std::vector<engine::SceneObject*> RewardRows() const;

 protected:
  void ClearRewardRows();

  engine::UiImage* _imgPanel = nullptr;
  engine::Text* _textTitle = nullptr;
  engine::SceneObject* _sampleReward = nullptr;
  engine::UiImage* _imgTag = nullptr;
  std::vector<engine::SceneRef<engine::SceneObject>> _rewardRows;
};

}  // namespace Game
