#include "src/screens/HomeUI.h"

#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/routine/Routine.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/screens/ScreenContext.h"
#include "src/screens/ScreenTap.h"
#include "src/ui/UIManager.h"
#include "src/ui/widgets/BitmapNumber.h"
#include "src/util/TextUtils.h"

namespace Game {

void HomeUI::Fields(engine::FieldVisitor& v) {
  v.Ref("textCoins", _textCoins);
  v.Ref("textStar", _textStar);
  v.Ref("tfPlay", _tfPlay);
  v.Ref("textLevel", _textLevel);
  v.Ref("rectAdBorder", _rectAdBorder);
}

void HomeUI::Handlers(engine::HandlerRegistry& registry) {
  UIController::Handlers(registry);
  registry.Add("TouchedPlay", this, &HomeUI::TouchedPlay);
  registry.Add("TouchedShop", this, &HomeUI::TouchedShop);
  registry.Add("TouchedPiggy", this, &HomeUI::TouchedPiggy);
  registry.Add("TouchedSetting", this, &HomeUI::TouchedSetting);
}

void HomeUI::Setup(int totalCoin, int totalStar, int currentLevel, std::function<void()> onPlay,
                   std::function<void()> onShop, std::function<void()> onPiggyBank,
                   std::function<void()> onSetting) {
  OnCoinChanged(totalCoin);
  OnStarChanged(totalStar);
  if (_textLevel) _textLevel->ShowNumber(currentLevel);
  _onPlay = std::move(onPlay);
  _onShop = std::move(onShop);
  _onPiggyBank = std::move(onPiggyBank);
  _onSetting = std::move(onSetting);
  if (!_listening) {
    if (PlayerProfile* profile = GetWorld().System<ScreenContext>().Profile) {
      profile->RegisterProfileListener(this);
      _listening = true;
    }
  }
  _seqAnimation.Kill(true);
  StopAllRoutines();
  StartRoutine(PlayButtonRoutine());
}

engine::Routine HomeUI::PlayButtonRoutine() {
  co_await engine::Seconds(PlayPulseDelay);
  if (!_tfPlay) co_return;
  engine::Transform& t = _tfPlay->GetTransform();
  _seqAnimation = engine::Tween::Sequence();
  _seqAnimation.Append(engine::DoScale(t, 1.1f, 0.5f).SetEase(engine::Ease::OutBack))
      .Append(engine::DoScale(t, 1.0f, 0.5f))
      .AppendInterval(PlayPulsePause)
      .SetLoops(-1)
      .SetTarget(_tfPlay);
}

void HomeUI::SetAdBorderPosition(float offsetY) {
  if (!_rectAdBorder) return;
  _rectAdBorder->Object().SetActive(true);
  _rectAdBorder->AnchoredPosition.y = offsetY == 0 ? 0.0f : offsetY + 15.0f;
}

void HomeUI::OnCoinChanged(int newCoin) {
  if (_textCoins) _textCoins->SetText(TextUtils::FormatNumber(newCoin));
}

void HomeUI::OnStarChanged(int newStar) {
  if (_textStar) _textStar->SetText(TextUtils::FormatNumber(newStar));
}

void HomeUI::OnBoosterChanged(ResourceID, int) {}

void HomeUI::TouchedPlay() {
  if (IsHolding() || !Screens::TapIfOpen(*this)) return;
  _btnType = Game::C::BtnType::Play;
  Close();
}

void HomeUI::TouchedShop() {
  Report(_onShop);
}

void HomeUI::TouchedPiggy() {
  Report(_onPiggyBank);
}

void HomeUI::TouchedSetting() {
  Report(_onSetting);
}

void HomeUI::Report(const std::function<void()>& action) {
  if (IsHolding() || !Screens::TapIfOpen(*this)) return;
  _hold = Hold::Opening;
  _holdSeconds = 0;
  if (auto run = action) run();
}

void HomeUI::OnUIDeactive() {
  // Hidden by a screen shown with overlap: that is the opened screen coming up.
  if (_hold == Hold::Opening) _hold = Hold::Covered;
}

void HomeUI::OnUIRefresh() {
  if (_hold == Hold::None) return;
  auto* manager = Velmoth::Common::UI::UIManager::Instance();
  const bool onTop = manager && manager->IsActiveOnTop(this);
  if (_hold == Hold::Opening) {
    if (!onTop) {
      _hold = Hold::Covered;
    } else if ((_holdSeconds += GetWorld().GetTime().DeltaTime) >= OpenHoldSeconds) {
      _hold = Hold::None;  // the action opened nothing over home
    }
  } else if (onTop) {
    _hold = Hold::None;  // the opened screen has gone
  }
}

void HomeUI::OnClosed() {
  if (_closedHandled) return;
  _closedHandled = true;
  if (_btnType == Game::C::BtnType::Play)
    if (auto run = _onPlay) run();
}

void HomeUI::OnUIRemoved() {
  StopListening();
  _seqAnimation.Kill(true);
}

void HomeUI::OnDestroy() {
  // Destroyed without being released (the world goes): the profile must not keep it.
  StopListening();
  _seqAnimation.Kill(false);
}

void HomeUI::StopListening() {
  if (!_listening) return;
  _listening = false;
  if (auto* context = GetWorld().FindSystem<ScreenContext>())
    if (context->Profile) context->Profile->RemoveProfileListener(this);
}

}  // namespace Game
