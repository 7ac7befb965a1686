#include "src/screens/LevelCompleteUI.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/canvas/Text.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/tween/Easing.h"
#include "src/screens/BtnWatchAdUI.h"
#include "src/screens/ScreenTap.h"
#include "src/ui/UIManager.h"
#include "src/ui/widgets/UIBarRandom.h"

namespace Game {

void LevelCompleteUI::Fields(engine::FieldVisitor& v) {
  v.Ref("imgStars", _imgStars);
  v.Ref("textNumbStar", _textNumbStar);
  v.Ref("btnWatchAd", _btnWatchAd);
  v.Ref("barRandomUI", _barRandomUI);
}

void LevelCompleteUI::Handlers(engine::HandlerRegistry& registry) {
  UIController::Handlers(registry);
  registry.Add("TouchedNext", this, &LevelCompleteUI::TouchedNext);
  registry.Add("TouchedHome", this, &LevelCompleteUI::TouchedHome);
}

void LevelCompleteUI::Setup(int star, std::function<void()> onContinue,
                            std::function<void()> onHome, std::function<void(int)> onAd) {
  _star = star;
  ShowStars(star);
  _onContinue = std::move(onContinue);
  _onHome = std::move(onHome);
  _onAd = std::move(onAd);
  if (_btnWatchAd) _btnWatchAd->Setup(1, 2, [this] { TouchedWatchAd(); });
  if (_barRandomUI) _barRandomUI->Setup();
}

void LevelCompleteUI::ShowStars(int stars) {
  if (_textNumbStar) _textNumbStar->SetText(std::to_string(stars));
}

void LevelCompleteUI::TouchedWatchAd() {
  if (_acted || _adTaken || !Screens::TapIfOpen(*this)) return;
  _adTaken = true;
  const int multi = _barRandomUI ? _barRandomUI->GetMulti() : 1;
  StartRoutine(AdRoutine(multi));
}

engine::Routine LevelCompleteUI::AdRoutine(int multi) {
  co_await engine::Seconds(AdDelay);
  if (_acted) co_return;
  if (auto run = _onAd) run(multi);
}

void LevelCompleteUI::IncreaseStars(int stars) {
  if (_acted || _counting) return;
  _counting = true;
  StartRoutine(CountUpRoutine(_star, _star + stars));
}

engine::Routine LevelCompleteUI::CountUpRoutine(int from, int to) {
  // The tweening library's default ease (out-quad), one value a frame; the stored count
  // itself stays as set up.
  float elapsed = 0;
  for (;;) {
    co_await engine::NextFrame();
    elapsed += GetWorld().GetTime().DeltaTime;
    const float t = std::min(1.0f, elapsed / CountUpSeconds);
    const float eased = engine::Easing::Evaluate(engine::Ease::OutQuad, t);
    ShowStars(static_cast<int>(std::lround(from + (to - from) * eased)));
    if (t >= 1.0f) break;
  }
  Finish(_onContinue);
}

void LevelCompleteUI::TouchedNext() {
  if (_acted || !Screens::TapIfOpen(*this)) return;
  Finish(_onContinue);
}

void LevelCompleteUI::TouchedHome() {
  if (_acted || !Screens::TapIfOpen(*this)) return;
  Finish(_onHome);
}

void LevelCompleteUI::Finish(std::function<void()> action) {
  if (_acted) return;
  _acted = true;
  // The count-up and a pending ad step end here, unfinished: this is the screen's one action.
  StopAllRoutines();
  _counting = false;
  if (_barRandomUI) _barRandomUI->GetMulti();
  if (auto* manager = Velmoth::Common::UI::UIManager::Instance())
    manager->ReleaseUI(this, true);
  else
    GetWorld().Destroy(&Object());
  if (action) action();
}

void LevelCompleteUI::OnUIRemoved() {
  // Released by someone else (the game flow going home): nothing more may report.
  _acted = true;
  StopAllRoutines();
  _counting = false;
}

void LevelCompleteUI::OnDestroy() {
  _acted = true;
}

}  // namespace Game
