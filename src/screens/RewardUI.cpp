/*
 * Builds the list of granted rewards and holds the claim action back until the screen has closed.
 * Setup stores the action and makes one row per reward; the claim tap only starts the close, and
 * OnClosed is where the action runs. The rows are kept as scene refs, so one destroyed elsewhere
 * reads as null instead of dangling.
 */
#include "src/screens/RewardUI.h"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "engine/canvas/RectTransform.h"
#include "engine/canvas/SpriteCatalog.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/UiImage.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/templates/Instantiator.h"
#include "src/flow/rules/ResourceConfigs.h"
#include "src/screens/ScreenContext.h"
#include "src/screens/ScreenTap.h"

namespace Game {

void RewardUI::Fields(engine::FieldVisitor& v) {
  v.Ref("sampleReward", _sampleReward);
  v.Ref("tfRewards", _tfRewards);
}

void RewardUI::Handlers(engine::HandlerRegistry& registry) {
  UIController::Handlers(registry);
  registry.Add("TouchedClaim", this, &RewardUI::TouchedClaim);
}

void RewardUI::Setup(const Rewards& rewards, std::function<void()> onClaim) {
  _onClaim = std::move(onClaim);
  // A repeated Setup starts from an empty list: rows of the earlier call that still exist are
  // destroyed first.
  for (const auto& ref : _rows)
    if (engine::SceneObject* row = ref.Get()) GetWorld().Destroy(row);
  _rows.clear();
  // The action is already stored here, so a template without these two parts shows no rows but can
  // still be claimed.
  if (!_sampleReward || !_tfRewards) return;
  const ResourceConfigs* configs = GetWorld().System<ScreenContext>().GetConfigs();
  for (const auto& [id, amount] : rewards) {
    engine::SceneObject* row =
        engine::Instantiator::Instantiate(*_sampleReward, &_tfRewards->GetTransform());
    row->SetActive(true);
    row->GetTransform().SetLocalScale({1, 1, 1});
    if (engine::Transform* icon = row->GetTransform().Find("Icon"))
      if (auto* image = icon->Object().GetComponent<engine::UiImage>(); image && configs) {
        // An empty sprite name, or no records at all, leaves the picture that the sample row came
        // with.
        const std::string& sprite = configs->Get(id).Sprite;
        if (!sprite.empty()) image->SetSprite(engine::SpriteCatalog::Find("Sprites/" + sprite));
      }
    if (engine::Transform* text = row->GetTransform().Find("Amount"))
      if (auto* label = text->Object().GetComponent<engine::Text>())
        label->SetText(fmt::format("x{}", amount));
    _rows.push_back(row);
  }
}

std::vector<engine::SceneObject*> RewardUI::Rows() const {
  std::vector<engine::SceneObject*> out;
  for (const auto& ref : _rows)
    if (engine::SceneObject* row = ref.Get()) out.push_back(row);
  return out;
}

void RewardUI::TouchedClaim() {
  if (!Screens::TapIfOpen(*this)) return;
  Close();
}

void RewardUI::OnClosed() {
  // The hide clip may end more than once (a replay); the claim is paid once.
  if (auto claim = std::exchange(_onClaim, nullptr)) claim();
  // The base call comes last because it releases the screen, and the claim runs while the screen
  // still exists.
  UIController::OnClosed();
}

}  // namespace Game
