/*
 * Plays the collection of coins into the bank and closes itself. Setup starts two routines, one
 * counting the amount up and one waiting to close, and drops the coins as tweens. The tweens and
 * the close routine meet only in _landed: each landing adds one, and the routine polls it every
 * frame. The count does not hold up the close.
 */
#include "src/screens/PiggyCollectUI.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/canvas/Text.h"
#include "engine/canvas/UiImage.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/SceneRef.h"
#include "engine/scene/World.h"
#include "engine/templates/Instantiator.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"
#include "src/core/C.h"

namespace Game {

void PiggyCollectUI::Fields(engine::FieldVisitor& v) {
  v.Ref("imgFill", _imgFill);
  v.Ref("textCoin", _textCoin);
  v.Ref("sampleCoin", _sampleCoin);
}

void PiggyCollectUI::Setup(int coinInBank, int coinCollect, std::function<void()> cb) {
  _onComplete = std::move(cb);
  // The final amount is stored at once; only the display counts up to it.
  _coinInBank = coinInBank + coinCollect;
  ShowBank(coinInBank);
  // A repeated Setup must not leave an earlier count or close wait running beside the new one.
  StopAllRoutines();
  StartRoutine(CountRoutine(coinInBank, _coinInBank));
  DropCoins();
  StartRoutine(CloseRoutine());
}

void PiggyCollectUI::ShowBank(int value) {
  if (_textCoin) _textCoin->SetText(fmt::format("<sprite=0> {}", value));
  if (_imgFill)
    _imgFill->SetFillAmount(std::clamp(
        static_cast<float>(value) / static_cast<float>(C::RewardConfigs::MaximumCoinInBank), 0.0f,
        1.0f));
}

engine::Routine PiggyCollectUI::CountRoutine(int from, int to) {
  // The tweening library's default ease (out-quad), one value a frame.
  float elapsed = 0;
  for (;;) {
    co_await engine::NextFrame();
    elapsed += GetWorld().GetTime().DeltaTime;
    const float t = std::min(1.0f, elapsed / CountSeconds);
    const float eased = engine::Easing::Evaluate(engine::Ease::OutQuad, t);
    // From 100 to 150 at half time, out-quad gives 0.75, so 137.5 is shown as 138. At t = 1 the
    // exact target is shown before the routine ends.
    ShowBank(static_cast<int>(std::lround(from + (to - from) * eased)));
    if (t >= 1.0f) co_return;
  }
}

void PiggyCollectUI::DropCoins() {
  _landed = 0;
  if (!_sampleCoin) {
    _landed = CoinCount;  // nothing to drop: the wait starts at once
    return;
  }
  engine::Transform* parent = _sampleCoin->GetTransform().Parent();
  for (int i = 0; i < CoinCount; ++i) {
    engine::SceneObject* coin = engine::Instantiator::Instantiate(*_sampleCoin, parent);
    coin->SetActive(true);
    coin->GetTransform().SetLocalPosition({0, CoinDropHeight, 0});
    engine::SceneRef<engine::SceneObject> ref(coin);
    // The delays are 0, 0.2 and 0.4 s, so with a flight of 0.4 s the coins land at about 0.4, 0.6
    // and 0.8 s.
    engine::DoLocalMove(coin->GetTransform(), {0, 0, 0}, CoinFlightSeconds)
        .SetDelay(CoinGapSeconds * static_cast<float>(i))
        .SetTarget(coin)
        .OnComplete([this, ref] {
          // Counted even if the coin object has already gone, because the close routine waits for
          // the full number.
          ++_landed;
          if (engine::SceneObject* landed = ref.Get()) GetWorld().Destroy(landed);
        });
  }
}

engine::Routine PiggyCollectUI::CloseRoutine() {
  while (_landed < CoinCount) co_await engine::NextFrame();
  co_await engine::Seconds(CloseDelay);
  Close();
}

void PiggyCollectUI::OnClosed() {
  // The hide clip may end more than once (a replay); the callback runs once, before the
  // release.
  if (auto run = std::exchange(_onComplete, nullptr)) run();
  UIController::OnClosed();
}

}  // namespace Game
