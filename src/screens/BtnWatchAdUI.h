#pragma once

#include <functional>

#include "engine/canvas/HandlerRegistry.h"
#include "engine/scene/Component.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace Game {

// The watch-ad button of the game-over and level-complete screens: shows the coins one
// rewarded advertisement pays ("<sprite=0/> +50") and how many are left today, and runs
// its action when touched ("TouchedWatchAd", bound in the template). Both texts and the
// button are optional template references. With none left the button is not interactable
// and its touch runs nothing. Made and destroyed with its screen; main thread only.
class BtnWatchAdUI : public engine::Component, public engine::IHandlerTarget {
  VELMOTH_COMPONENT(BtnWatchAdUI)
 public:
  // "textCoinAds", "textAdRemaining", "button".
  void Fields(engine::FieldVisitor& v) override;
  void Handlers(engine::HandlerRegistry& registry) override;

  // Writes the reward and the remaining count and keeps the action (may be empty).
  void Setup(int coinAd, int adRemaining, std::function<void()> onWatchAd);
  // The remaining count changed (an ad was watched); none left disables the button.
  void UpdateAdsRemaining(int count);
  // Runs the action if there is one and an ad is left.
  void TouchedWatchAd();

  bool IsAvailable() const { return _adRemaining > 0; }

 private:
  engine::Text* _textCoinAds = nullptr;
  engine::Text* _textAdRemaining = nullptr;
  engine::Button* _button = nullptr;
  std::function<void()> _onWatchAd;
  int _adRemaining = 0;
};

}  // namespace Game
