#include "src/screens/GameOverUI.h"

#include <fmt/format.h>

#include "engine/canvas/Text.h"
#include "engine/routine/Routine.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/screens/BtnWatchAdUI.h"
#include "src/screens/ScreenContext.h"
#include "src/screens/ScreenTap.h"

namespace Game {

namespace {
constexpr int kPanelFullHolder = 0;
constexpr int kPanelOffer = 1;
constexpr int kPanelTimeUp = 2;
}  // namespace

void GameOverUI::Fields(engine::FieldVisitor& v) {
  v.Ref("textCoins", _textCoins);
  v.Ref("textCoinContinue", _textCoinContinue);
  v.Ref("popupSteps", _popupSteps);
  v.Ref("btnWatchAd", _btnWatchAd);
}

void GameOverUI::Handlers(engine::HandlerRegistry& registry) {
  UIController::Handlers(registry);
  registry.Add("TouchedClose", this, &GameOverUI::TouchedClose);
  registry.Add("TouchedContinue", this, &GameOverUI::TouchedContinue);
}

void GameOverUI::Setup(TypeLose type, int totalCoin, int coinContinue, int coinAd, int adRemaining,
                       std::function<void()> onClose, std::function<void(TypeLose)> onContinue,
                       std::function<void()> onAd) {
  _typeLose = type;
  OnCoinChanged(totalCoin);
  if (_textCoinContinue) _textCoinContinue->SetText(fmt::format("<sprite=0> {}", coinContinue));
  for (engine::SceneObject* panel : _popupSteps)
    if (panel) panel->SetActive(false);
  _steps = {type == TypeLose::TimerUp ? kPanelTimeUp : kPanelFullHolder, kPanelOffer};
  _stepClose = 0;
  _shownPanel = -1;
  StopAllRoutines();
  StartRoutine(StepRoutine());
  _onWatchVideo = std::move(onAd);
  if (_btnWatchAd)
    _btnWatchAd->Setup(coinAd, adRemaining, [this] {
      if (!Screens::TapIfOpen(*this)) return;
      if (auto run = _onWatchVideo) run();
    });
  _onClose = std::move(onClose);
  _onContinue = std::move(onContinue);
  if (!_listening) {
    if (PlayerProfile* profile = GetWorld().System<ScreenContext>().Profile) {
      profile->RegisterProfileListener(this);
      _listening = true;
    }
  }
}

engine::Routine GameOverUI::StepRoutine() {
  _currentStep = 0;
  for (;;) {
    if (_currentStep >= static_cast<int>(_steps.size())) co_return;
    const int shown = _steps[static_cast<size_t>(_currentStep)];
    for (size_t i = 0; i < _popupSteps.size(); ++i)
      if (_popupSteps[i]) _popupSteps[i]->SetActive(static_cast<int>(i) == shown);
    _shownPanel = shown;
    co_await engine::Seconds(StepInterval);
  }
}

void GameOverUI::TouchedClose() {
  // Until the offer is up, a second touch of the reason's button (a double tap) must not
  // close the screen and throw the offer away unseen.
  if (_stepClose != 0 && _shownPanel != kPanelOffer) return;
  if (!Screens::TapIfOpen(*this)) return;
  if (_stepClose == 0) {
    _stepClose = 1;
    ++_currentStep;
    return;
  }
  Close();
  if (auto run = _onClose) run();
}

void GameOverUI::TouchedContinue() {
  if (!Screens::TapIfOpen(*this)) return;
  Close();
  if (auto run = _onContinue) run(_typeLose);
}

void GameOverUI::OnCoinChanged(int newCoin) {
  if (_textCoins) _textCoins->SetText(fmt::format("{}", newCoin));
}

void GameOverUI::OnBoosterChanged(ResourceID, int) {}

void GameOverUI::OnUIRemoved() {
  StopListening();
}

void GameOverUI::OnDestroy() {
  // Destroyed without being released (the world goes): the profile must not keep it.
  StopListening();
}

void GameOverUI::StopListening() {
  if (!_listening) return;
  _listening = false;
  if (auto* context = GetWorld().FindSystem<ScreenContext>())
    if (context->Profile) context->Profile->RemoveProfileListener(this);
}

}  // namespace Game
