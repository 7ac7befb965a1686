#include "src/screens/PrepareAdUI.h"

#include <string>
#include <utility>

#include "engine/canvas/Text.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/World.h"

namespace Game {

void PrepareAdUI::Fields(engine::FieldVisitor& v) {
  v.Ref("textLoading", _textLoading);
  v.Field("animFrameDuration", _animFrameDuration);
}

void PrepareAdUI::Setup(std::function<void()> onReady, float delay) {
  _onShow = std::move(onReady);
  StopAllRoutines();
  StartRoutine(AnimationRoutine(delay));
}

void PrepareAdUI::ShowDots(int dots) {
  if (_textLoading) _textLoading->SetText(std::string(LoadingText) + std::string(dots, '.'));
}

engine::Routine PrepareAdUI::AnimationRoutine(float delay) {
  int dots = 0;
  ShowDots(dots);
  float frameTimer = 0;
  float totalTimer = 0;
  for (;;) {
    co_await engine::NextFrame();
    const float dt = GetWorld().GetTime().DeltaTime;
    frameTimer += dt;
    totalTimer += dt;
    if (totalTimer >= delay) break;
    if (frameTimer > _animFrameDuration) {
      frameTimer = 0;
      dots = (dots + 1) % (MaxDots + 1);
      ShowDots(dots);
    }
  }
  // The release is only scheduled here (end of frame); onReady may show the ad and even
  // tear the screens down, so nothing of this screen is touched after it.
  std::function<void()> ready = std::exchange(_onShow, nullptr);
  OnClosed();
  if (ready) ready();
}

}  // namespace Game
