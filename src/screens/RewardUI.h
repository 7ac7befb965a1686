#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/scene/SceneRef.h"
#include "src/core/ResourceID.h"
#include "src/ui/UIController.h"

namespace engine {
class SceneObject;
class RectTransform;
}  // namespace engine

namespace Game {

// Lists granted resources and waits for the player to claim them ("RewardUI"). One row per
// reward, copied from the template's sample row ("Icon" image, "Amount" text) in the order
// the rewards were added. The claim button closes the screen; onClaim runs once, when the
// hide animation has ended, and then the screen is released. Claiming is the only way out.
// Made when shown, destroyed when released; main thread only.
class RewardUI : public Velmoth::Common::UI::UIController {
  VELMOTH_COMPONENT(RewardUI)
 public:
  static constexpr const char* Name = "RewardUI";
  // Rewards in the order they were added.
  using Rewards = std::vector<std::pair<ResourceID, int>>;

  // "sampleReward" (inactive row), "tfRewards" (their container).
  void Fields(engine::FieldVisitor& v) override;
  void Handlers(engine::HandlerRegistry& registry) override;

  void Setup(const Rewards& rewards, std::function<void()> onClaim);
  void TouchedClaim();
  // Runs onClaim (once), then releases the screen at the end of the frame.
  void OnClosed() override;

  // The rows made by the last Setup that still exist, in order.
  std::vector<engine::SceneObject*> Rows() const;

 private:
  engine::SceneObject* _sampleReward = nullptr;
  engine::RectTransform* _tfRewards = nullptr;
  std::function<void()> _onClaim;
  std::vector<engine::SceneRef<engine::SceneObject>> _rows;
};

}  // namespace Game
