/*
 * Fills a bundle row from its shop entry: coins go to the coin text, other resources become copied
 * reward rows. Setup replaces the base version without calling it, so neither the watch-ad button
 * nor the free countdown is set up here. Buying still goes through the inherited TouchedBuy, which
 * hands on the _itemData stored by Setup.
 */
#include "src/screens/UIShopBundle.h"

#include <fmt/format.h>

#include "engine/canvas/Button.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/UiImage.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace Game {

void UIShopBundle::Fields(engine::FieldVisitor& v) {
  UIShopItem::Fields(v);
  v.Ref("imgPanel", _imgPanel);
  v.Ref("textTitle", _textTitle);
  v.Ref("sampleReward", _sampleReward);
  v.Ref("imgTag", _imgTag);
}

void UIShopBundle::ClearRewardRows() {
  // A row may already be gone by another route, so each reference is resolved before it is
  // destroyed.
  for (const auto& ref : _rewardRows)
    if (engine::SceneObject* row = ref.Get()) GetWorld().Destroy(row);
  _rewardRows.clear();
}

std::vector<engine::SceneObject*> UIShopBundle::RewardRows() const {
  std::vector<engine::SceneObject*> out;
  for (const auto& ref : _rewardRows)
    if (engine::SceneObject* row = ref.Get()) out.push_back(row);
  return out;
}

void UIShopBundle::Setup(const IAPData& data) {
  _itemData = data;
  if (_textTitle) _textTitle->SetText(data.Name);
  if (_textPrice) _textPrice->SetText(data.Price);
  if (!data.ResourceIDs.empty()) SetIcon(ResourceIcon(data.ResourceIDs.front()));
  if (_imgTag) _imgTag->Object().SetActive(false);
  if (_btnAd) _btnAd->SetActive(false);
  if (_btnBuy) _btnBuy->Object().SetActive(true);
  // Without this a second Setup would add its rows after the old ones.
  ClearRewardRows();
  // IDs and values are paired by index and the shorter list ends the loop. Coin 2500 plus another
  // resource with 2 gives the coin text "x2500" and one row reading "x2".
  for (size_t i = 0; i < data.ResourceIDs.size() && i < data.Values.size(); ++i) {
    const ResourceID id = data.ResourceIDs[i];
    if (id == ResourceID::Coin) {
      if (_textCoin) _textCoin->SetText(fmt::format("x{}", data.Values[i]));
    } else if (_sampleReward) {
      _rewardRows.push_back(AddRewardRow(*_sampleReward, id, data.Values[i]));
    }
  }
}

}  // namespace Game
