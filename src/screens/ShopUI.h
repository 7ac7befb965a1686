#pragma once

#include <functional>
#include <vector>

#include "engine/scene/SceneRef.h"
#include "src/core/IAPData.h"
#include "src/flow/rules/IProfileListener.h"
#include "src/ui/UIController.h"

namespace engine {
class RectTransform;
class SceneObject;
class Text;
}  // namespace engine

namespace Game {

class UIShopItem;

// The shop ("ShopUI"): the player's coins and a scrolling list of rows, first every offer
// of the offer table (UIShopTimedOffer, kind Offer only), then the shop table's entries in
// table order (UIShopItem for Normal, UIShopBundle for Bundle; other kinds are not shown),
// each a copy of its row template named after the entry's BundleID. A row's buy (or watch-ad)
// button runs the purchase action with its entry and the shop stays open; the game flow decides
// what it costs. The close button releases the screen at once (destroying it); after it no row
// acts. While set up it listens to the profile (ScreenContext) for coin changes. Main thread only.
class ShopUI : public Velmoth::Common::UI::UIController, public IProfileListener {
  VELMOTH_COMPONENT(ShopUI)
 public:
  static constexpr const char* Name = "ShopUI";
  // Canvas units between two rows.
  static constexpr float RowSpacing = 28.0f;

  // "textCoins", "tfContent", "sampleBundle", "sampleNormal", "sampleOffer".
  void Fields(engine::FieldVisitor& v) override;
  void Handlers(engine::HandlerRegistry& registry) override;
  void OnDestroy() override;

  // Builds the rows; `adRemaining` is what the ad entries' buttons show.
  void Setup(int totalCoin, const std::vector<IAPData>& shopData,
             const std::vector<IAPData>& offerData, std::function<void(const IAPData&)> onPurchase,
             int adRemaining);
  void TouchedClose();
  // Releases the screen at once; false when it was closed before.
  bool Close() override;
  bool IsOpen() const { return !_closed; }

  void OnCoinChanged(int newCoin) override;
  void OnBoosterChanged(ResourceID type, int newCount) override;

  // The rows still on the screen, top to bottom.
  std::vector<UIShopItem*> Rows() const;

 protected:
  void OnUIRefresh() override;
  void OnUIRemoved() override;

 private:
  void AddRow(engine::SceneObject* sample, const IAPData& data);
  // The content's height follows its rows (an expired offer leaves).
  void FitContent();
  void StopListening();

  engine::Text* _textCoins = nullptr;
  engine::RectTransform* _tfContent = nullptr;
  engine::SceneObject* _sampleBundle = nullptr;
  engine::SceneObject* _sampleNormal = nullptr;
  engine::SceneObject* _sampleOffer = nullptr;
  std::function<void(const IAPData&)> _onPurchase;
  std::vector<engine::SceneRef<UIShopItem>> _rows;
  int _adRemaining = 0;
  bool _closed = false;
  bool _listening = false;
};

}  // namespace Game
