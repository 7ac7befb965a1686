/*
 * Lays out the tier markers of the coin bar and keeps their prices and the fill in step with the
 * bank. Setup does the whole build: it finds the scale from the largest tier, removes the earlier
 * markers, copies the sample once per tier and picks the target. RefreshPrice later changes only
 * the texts and the target's price, so it has an effect only after Setup has run. Markers are
 * found again by BundleID through _piggyDatas, whose references are checked for null before use.
 */
#include "src/screens/UICoinBar.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/UiImage.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/templates/Instantiator.h"

namespace Game {
namespace {

// A tier without values counts as 0, so its marker sits at the left end and an empty bank already
// reaches it.
int Amount(const IAPData& tier) {
  return tier.Values.empty() ? 0 : tier.Values[0];
}

// The marker's amount and price texts, in that order.
std::vector<engine::Text*> MarkerTexts(engine::SceneObject& marker) {
  // The texts are told apart only by their order in the template: index 0 is the amount, index 1
  // the price.
  return marker.GetComponentsInChildren<engine::Text>(true);
}

}  // namespace

void UICoinBar::Fields(engine::FieldVisitor& v) {
  v.Ref("fillBar", _fillBar);
  v.Ref("tfCheckPoints", _tfCheckPoints);
  v.Ref("sampleCheckPoint", _sampleCheckPoint);
}

void UICoinBar::Setup(int coinInBank, const std::vector<IAPData>& bankData) {
  const float width = _tfCheckPoints ? _tfCheckPoints->Size().x : 0.0f;
  // Starting from 0 keeps the scale at ScaleMargin or more, so an empty table never leads to a
  // division by zero.
  int top = 0;
  for (const IAPData& tier : bankData) top = std::max(top, Amount(tier));
  const float scale = static_cast<float>(top + ScaleMargin);

  for (auto& [id, ref] : _piggyDatas)
    if (engine::SceneObject* marker = ref.Get()) GetWorld().Destroy(marker);
  _piggyDatas.clear();
  // Cleared before the loop, or a tier from an earlier Setup would stay the target when the new
  // bank reaches none.
  _target.reset();

  for (const IAPData& tier : bankData) {
    if (_sampleCheckPoint && _tfCheckPoints) {
      engine::SceneObject* marker =
          engine::Instantiator::Instantiate(*_sampleCheckPoint, &_tfCheckPoints->GetTransform());
      marker->SetActive(true);
      marker->GetTransform().SetLocalScale({1, 1, 1});
      // With a width of 610 and a largest tier of 3000 the scale is 3050: the 1000 marker lands at
      // 200 and the 3000 marker at 600, short of the end.
      const float x = width * static_cast<float>(Amount(tier)) / scale;
      if (auto* rect = marker->GetComponent<engine::RectTransform>()) {
        // Measured from the bar's left end, whatever the template's anchors.
        rect->AnchorMin = rect->AnchorMax = {0, 0.5f};
        rect->AnchoredPosition = {x, 0};
      }
      auto texts = MarkerTexts(*marker);
      if (texts.size() > 0) texts[0]->SetText(fmt::format("<sprite=0> {}", Amount(tier)));
      if (texts.size() > 1) texts[1]->SetText(tier.Price);
      _piggyDatas[tier.BundleID] = marker;
    }
    // Later tiers overwrite earlier ones: with 1000, 2000, 3000 and a bank of 2500 the target ends
    // as 2000. This stands outside the template check, so a target is found even when no markers
    // can be made.
    if (coinInBank >= Amount(tier)) _target = tier;
  }
  // The bank may exceed the scale, hence the clamp; 1525 on a scale of 3050 fills half.
  if (_fillBar)
    _fillBar->SetFillAmount(std::clamp(static_cast<float>(coinInBank) / scale, 0.0f, 1.0f));
}

// Tiers without a live marker are skipped. _target is a copy of its tier, so its price has to be
// updated separately from the marker's text.
void UICoinBar::RefreshPrice(const std::vector<IAPData>& bankData) {
  for (const IAPData& tier : bankData) {
    engine::SceneObject* marker = Marker(tier.BundleID);
    if (!marker) continue;
    auto texts = MarkerTexts(*marker);
    if (texts.size() > 1) texts[1]->SetText(tier.Price);
  }
  // The tier to break carries its price too.
  if (_target)
    for (const IAPData& tier : bankData)
      if (tier.BundleID == _target->BundleID) _target->Price = tier.Price;
}

engine::SceneObject* UICoinBar::Marker(const std::string& bundleId) const {
  auto it = _piggyDatas.find(bundleId);
  return it == _piggyDatas.end() ? nullptr : it->second.Get();
}

float UICoinBar::FillAmount() const {
  return _fillBar ? _fillBar->FillAmount() : 0.0f;
}

}  // namespace Game
