#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/SceneRef.h"
#include "src/core/IAPData.h"

namespace engine {
class RectTransform;
class SceneObject;
class UiImage;
}  // namespace engine

namespace Game {

// The piggy bank's tier bar on "PiggyBankUI": one marker per tier along the bar, at
// width × amount / (largest amount + 50) from its left end, reading "<sprite=0> 3000" over
// the tier's price; the fill shows the bank on the same scale. The tier to break is the
// last one in table order that the bank has reached (none when the bank reaches none).
// Markers are copies of the template's sample (two texts: amount, price). Made and
// destroyed with its screen; main thread only.
class UICoinBar : public engine::Component {
  VELMOTH_COMPONENT(UICoinBar)
 public:
  // Added to the largest tier for the bar's full scale, so the last marker is not at the end.
  static constexpr int ScaleMargin = 50;

  // "fillBar", "tfCheckPoints", "sampleCheckPoint".
  void Fields(engine::FieldVisitor& v) override;

  // Builds the markers afresh for the bank `coinInBank` and the tiers.
  void Setup(int coinInBank, const std::vector<IAPData>& bankData);
  // Each marker's price text shows its tier's current price.
  void RefreshPrice(const std::vector<IAPData>& bankData);

  // The tier that can be broken now, or none.
  const std::optional<IAPData>& TargetBankData() const { return _target; }
  // The marker of a tier, or null.
  engine::SceneObject* Marker(const std::string& bundleId) const;
  float FillAmount() const;

 private:
  engine::UiImage* _fillBar = nullptr;
  engine::RectTransform* _tfCheckPoints = nullptr;
  engine::SceneObject* _sampleCheckPoint = nullptr;
  std::optional<IAPData> _target;
  std::map<std::string, engine::SceneRef<engine::SceneObject>> _piggyDatas;
};

}  // namespace Game
