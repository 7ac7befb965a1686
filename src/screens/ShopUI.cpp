/*
 * Builds the shop's rows from two tables and keeps the coin text and the content height up to
 * date. Setup clears the old rows, adds offers before shop entries, fits the height and then
 * starts listening to the profile. Closing, removal and destruction all set _closed and stop the
 * listening, in whatever order they arrive. The row callbacks test that same flag, so a row that
 * outlives the close does nothing.
 */
#include "src/screens/ShopUI.h"

#include <fmt/format.h>

#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/templates/Instantiator.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/screens/ScreenContext.h"
#include "src/screens/ScreenTap.h"
#include "src/screens/UIShopBundle.h"
#include "src/screens/UIShopItem.h"
#include "src/screens/UIShopTimedOffer.h"
#include "src/ui/UIManager.h"
#include "src/util/TextUtils.h"

namespace Game {

void ShopUI::Fields(engine::FieldVisitor& v) {
  v.Ref("textCoins", _textCoins);
  v.Ref("tfContent", _tfContent);
  v.Ref("sampleBundle", _sampleBundle);
  v.Ref("sampleNormal", _sampleNormal);
  v.Ref("sampleOffer", _sampleOffer);
}

void ShopUI::Handlers(engine::HandlerRegistry& registry) {
  UIController::Handlers(registry);
  registry.Add("TouchedClose", this, &ShopUI::TouchedClose);
}

void ShopUI::Setup(int totalCoin, const std::vector<IAPData>& shopData,
                   const std::vector<IAPData>& offerData,
                   std::function<void(const IAPData&)> onPurchase, int adRemaining) {
  OnCoinChanged(totalCoin);
  _onPurchase = std::move(onPurchase);
  _adRemaining = adRemaining;
  for (const auto& ref : _rows)
    if (UIShopItem* row = ref.Get()) GetWorld().Destroy(&row->Object());
  _rows.clear();
  for (const IAPData& offer : offerData)
    if (offer.TypeBundle == BunbleType::Offer) AddRow(_sampleOffer, offer);
  for (const IAPData& entry : shopData) {
    if (entry.TypeBundle == BunbleType::Normal)
      AddRow(_sampleNormal, entry);
    else if (entry.TypeBundle == BunbleType::Bundle)
      AddRow(_sampleBundle, entry);
  }
  FitContent();
  if (!_listening) {
    // Without a profile the flag stays false, so a later Setup tries again; once it is true, a
    // repeated Setup does not register the screen twice.
    if (PlayerProfile* profile = GetWorld().System<ScreenContext>().Profile) {
      profile->RegisterProfileListener(this);
      _listening = true;
    }
  }
}

void ShopUI::AddRow(engine::SceneObject* sample, const IAPData& data) {
  if (!sample || !_tfContent) return;
  engine::SceneObject* copy =
      engine::Instantiator::Instantiate(*sample, &_tfContent->GetTransform());
  // Named after its entry, so a row is found by the product it sells.
  copy->SetName(data.BundleID.empty() ? fmt::format("Row{}", _rows.size()) : data.BundleID);
  copy->SetActive(true);
  copy->GetTransform().SetLocalScale({1, 1, 1});
  // Bundle and offer rows are found through UIShopItem too. A sample without one cannot sell
  // anything, so its copy is removed again.
  auto* row = copy->GetComponent<UIShopItem>();
  if (!row) {
    GetWorld().Destroy(copy);
    return;
  }
  // The count and both callbacks are set before the row's Setup, so they are in place when it
  // runs.
  row->AdRemaining = _adRemaining;
  row->IsScreenOpen = [this] { return IsOpen(); };
  row->OnPurchase = [this](const IAPData& entry) {
    if (IsOpen() && _onPurchase) _onPurchase(entry);
  };
  row->Setup(data);
  _rows.push_back(row);
}

std::vector<UIShopItem*> ShopUI::Rows() const {
  std::vector<UIShopItem*> out;
  // A ref can still resolve to a row already marked as destroyed. Such a row is left out here,
  // which also takes its height out of FitContent.
  for (const auto& ref : _rows)
    if (UIShopItem* row = ref.Get(); row && !row->Object().IsDestroyed()) out.push_back(row);
  return out;
}

// Adds up the row heights and puts a gap between neighbours, none after the last. Rows of 200, 200
// and 300 units give 700 + 2 * 28 = 756; no rows give 0.
void ShopUI::FitContent() {
  if (!_tfContent) return;
  float height = 0;
  int count = 0;
  for (UIShopItem* row : Rows()) {
    auto* rect = row->Object().GetComponent<engine::RectTransform>();
    if (!rect) continue;
    height += rect->SizeDelta.y;
    ++count;
  }
  if (count > 1) height += RowSpacing * static_cast<float>(count - 1);
  if (_tfContent->SizeDelta.y != height) _tfContent->SizeDelta.y = height;
}

void ShopUI::OnUIRefresh() {
  FitContent();
}

void ShopUI::TouchedClose() {
  // Close below does not go through the base class, so the screen's own flag is checked beside the
  // closing test in TapIfOpen.
  if (!IsOpen() || !Screens::TapIfOpen(*this)) return;
  Close();
}

bool ShopUI::Close() {
  if (_closed) return false;
  // Set before the release, so a nested or second call returns false and the rows stop acting at
  // once.
  _closed = true;
  StopListening();
  // With no UI manager to release the screen, its object is destroyed directly.
  if (auto* manager = Velmoth::Common::UI::UIManager::Instance())
    manager->ReleaseUI(this, true);
  else
    GetWorld().Destroy(&Object());
  return true;
}

void ShopUI::OnCoinChanged(int newCoin) {
  if (_textCoins) _textCoins->SetText(TextUtils::FormatNumber(newCoin));
}

// The listener interface requires this, but the shop shows no booster counts.
void ShopUI::OnBoosterChanged(ResourceID, int) {}

void ShopUI::OnUIRemoved() {
  // Released by anyone (the game flow going to play): no row acts any more.
  _closed = true;
  StopListening();
}

void ShopUI::OnDestroy() {
  _closed = true;
  StopListening();
}

// Several paths end here, so the flag makes repeated calls harmless. The context is looked up with
// a null check, as it or its profile may be absent by now.
void ShopUI::StopListening() {
  if (!_listening) return;
  _listening = false;
  if (auto* context = GetWorld().FindSystem<ScreenContext>())
    if (context->Profile) context->Profile->RemoveProfileListener(this);
}

}  // namespace Game
