#include "src/autoplay/Autoplayer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/canvas/RectTransform.h"
#include "engine/scene/SceneObject.h"
#include "src/autoplay/BoardObserver.h"
#include "src/core/C.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/GHolder.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/GameplayController.h"
#include "src/gameplay/PlayerController.h"
#include "src/gameplay/TutorialStep.h"
#include "src/screens/GameOverUI.h"
#include "src/screens/HomeUI.h"
#include "src/screens/LevelCompleteUI.h"
#include "src/screens/MessageUI.h"
#include "src/screens/PurchaseItemUI.h"
#include "src/screens/RewardUI.h"
#include "src/screens/TutorialUI.h"
#include "src/screens/UnlockItemUI.h"
#include "src/ui/UIController.h"
#include "src/ui/UIManager.h"

namespace Game {
namespace {

using Velmoth::Common::UI::UIController;
using Velmoth::Common::UI::UIManager;

constexpr ResourceID kBoosters[] = {ResourceID::Hint, ResourceID::Time, ResourceID::Undo};
// Seconds from a Time booster's touch until its seconds have surely landed on the clock.
constexpr float kTimeLanding = 3.0f;
// Seconds before looking again when there was nothing to do.
constexpr float kLookAgain = 0.1f;

// The root of screen `name` while it is shown and not closing, or null.
engine::SceneObject* Shown(const UIManager& manager, const char* name) {
  engine::SceneObject* root = manager.GetLoadedUI(name);
  if (!root || !root->ActiveInHierarchy()) return nullptr;
  const auto* ui = root->GetComponent<UIController>();
  return ui && ui->IsClosing() ? nullptr : root;
}

// The middle of the element at `path` under `root` while it is on screen, or none.
std::optional<engine::Vector2> PointOf(const UIManager& manager, engine::SceneObject& root,
                                       const char* path) {
  engine::Transform* t = root.GetTransform().Find(path);
  if (!t || !t->Object().ActiveInHierarchy()) return std::nullopt;
  auto* rect = t->Object().GetComponent<engine::RectTransform>();
  if (!rect) return std::nullopt;
  const engine::ScreenRect r = manager.GetScreenRect(rect);
  return engine::Vector2{r.X + r.Width / 2, r.Y + r.Height / 2};
}

int BoosterIndex(ResourceID type) {
  return static_cast<int>(type) - static_cast<int>(ResourceID::Hint);
}

}  // namespace

Autoplayer::Autoplayer(engine::World& world, std::function<GameplayController*()> controller,
                       PlayerProfile& profile, Settings settings)
    : _world(world),
      _controller(std::move(controller)),
      _profile(profile),
      _settings(settings),
      _input(world),
      _random(settings.Seed) {
  for (ResourceID type : kBoosters) _stock[BoosterIndex(type)] = _profile.GetCountBooster(type);
}

void Autoplayer::Step(float frameTime) {
  if (_down) {
    _input.Up(*_down);
    _down.reset();
    return;
  }
  _timeCooldown -= frameTime;
  _wait -= frameTime;
  GameplayController* controller = _controller ? _controller() : nullptr;
  if (controller) Track(*controller);
  // The frame about to run takes its time off the countdown unless play is paused or over.
  if (_inAttempt && controller && !controller->IsOver() && !controller->IsPause())
    _attempt.SecondsPlayed += frameTime;
  if (_wait > 0) return;
  if (OverlayTap)
    if (auto at = OverlayTap()) {
      Tap(*at);
      _wait = _settings.ScreenSeconds;
      return;
    }
  const UIManager* manager = UIManager::Instance();
  if (!manager || !manager->IsUIInteractable()) return;
  if (HandleScreens()) return;
  _lastScreen.clear();
  if (controller) Play(*controller);
}

void Autoplayer::Track(GameplayController& controller) {
  if (!controller.Screen() || !controller.Board() || !controller.Holder()) return;
  // Boosters spent show as a stock that went down (a purchase only raises it).
  for (ResourceID type : kBoosters) {
    const int now = _profile.GetCountBooster(type);
    int& before = _stock[BoosterIndex(type)];
    if (now < before && _inAttempt) {
      _totals.Boosters[BoosterIndex(type)] += before - now;
      _attempt.Boosters += before - now;
    }
    before = now;
  }
  const GBoard& board = *controller.Board();
  if (!_inAttempt) {
    // An attempt with objects in play, running or lost and offering its revive (the bot may
    // take over there).
    const bool objects =
        board.ObjectCount() > 0 || controller.PendingDrops() > 0 || !controller.Holder()->IsEmpty();
    const auto* manager = UIManager::Instance();
    const bool lost = manager && Shown(*manager, GameOverUI::Name);
    if (objects && (!controller.IsOver() || lost)) {
      _inAttempt = true;
      _attempt = {};
      _attempt.Level = controller.CurrentLevelData().Index;
      _attempt.Duration = controller.CurrentLevelData().Duration;
    }
    return;
  }
  if (controller.IsOver() && board.ObjectCount() == 0 && controller.PendingDrops() == 0 &&
      controller.Holder()->IsEmpty() && controller.ThrownObjects().empty())
    EndAttempt(true, &controller);
}

void Autoplayer::EndAttempt(bool won, const GameplayController* controller) {
  if (!_inAttempt) return;
  _inAttempt = false;
  _attempt.Won = won;
  if (won && controller) {
    _attempt.SecondsLeft = _attempt.Duration > 0 ? controller->CurrentTimer() : 0;
    // The bonus stars for the seconds left are still to fly in.
    _attempt.Stars =
        controller->Stars() +
        static_cast<int>(std::floor(_attempt.SecondsLeft / C::GameConfig::StarPerSecond));
  }
  if (won)
    ++_totals.Wins;
  else
    ++_totals.Losses;
  if (OnAttemptEnd) OnAttemptEnd(_attempt);
}

bool Autoplayer::HandleScreens() {
  const UIManager& manager = *UIManager::Instance();
  // The screens around play, most urgent first, with the buttons a player touches on them.
  struct Choice {
    const char* Screen;
    std::vector<const char*> Buttons;
    bool StartsLevel = false;
  };
  const bool revive = AutoplayChoice::ShouldRevive(_profile.Coin(), _profile.GetRevivePrice(),
                                                   _attempt.Revives, _settings.MaxRevives);
  const Choice choices[] = {
      {GameOverUI::Name,
       {"FullHolder/BtnNext", "TimeUp/BtnNext", revive ? "Offer/BtnContinue" : "Offer/BtnClose"}},
      {MessageUI::Name, {"Panel/BtnClose"}},
      {RewardUI::Name, {"Panel/BtnClaim"}},
      {UnlockItemUI::Name, {"Panel/BtnOK"}},
      {PurchaseItemUI::Name, {"Panel/BtnClose"}},
      {TutorialUI::Name, {"Panel/BtnClose"}},
      {LevelCompleteUI::Name, {"Panel/BtnNext"}, true},
      {HomeUI::Name, {"BtnPlay"}, true},
  };
  for (const Choice& choice : choices) {
    engine::SceneObject* root = Shown(manager, choice.Screen);
    if (!root) continue;
    // A new screen is read before it is touched.
    if (_lastScreen != choice.Screen) {
      _lastScreen = choice.Screen;
      _wait = _settings.ScreenSeconds;
      return true;
    }
    if (choice.StartsLevel && MayStartLevel && !MayStartLevel()) return true;
    for (const char* button : choice.Buttons) {
      auto at = PointOf(manager, *root, button);
      if (!at) continue;
      Tap(*at);
      _wait = _settings.ScreenSeconds;
      const std::string touched = button;
      if (touched == "Offer/BtnContinue") {
        ++_attempt.Revives;
        ++_totals.Revives;
      } else if (touched == "Offer/BtnClose") {
        EndAttempt(false, nullptr);
      }
      return true;
    }
    return true;
  }
  return false;
}

void Autoplayer::Play(GameplayController& controller) {
  if (!_inAttempt || controller.IsOver() || controller.IsPause()) return;
  PlayView view = BoardObserver::Observe(controller, _profile);
  if (_timeCooldown > 0) view.Boosters.erase(ResourceID::Time);
  // An undo is refused while a pick is on its way or a collection runs.
  if (controller.PicksUnderWay() > 0 || controller.CollectionsUnderWay() > 0)
    view.Boosters.erase(ResourceID::Undo);
  // The tutorial leads: only the object it points at can be picked.
  if (const TutorialStep* tutorial = controller.Tutorial(); tutorial && !tutorial->IsFinished()) {
    const PlayerController* player = controller.Player();
    std::erase_if(view.Seen, [&](const SeenObject& s) {
      const GObject* o = player ? player->ObjectUnder(s.Point) : nullptr;
      return !o || !tutorial->CanSelect(o);
    });
  }
  const AutoplayAction action = AutoplayChoice::Choose(view);
  switch (action.Type) {
    case AutoplayAction::Kind::Pick:
      Tap(action.Point);
      ++_attempt.Picks;
      ++_totals.Picks;
      _wait = NextReaction();
      return;
    case AutoplayAction::Kind::Booster:
      if (auto at = BoardObserver::BoosterPoint(controller, action.Booster)) {
        Tap(*at);
        if (action.Booster == ResourceID::Time) _timeCooldown = kTimeLanding;
        _wait = NextReaction();
        return;
      }
      break;
    case AutoplayAction::Kind::Wait:
      break;
  }
  _wait = kLookAgain;
}

void Autoplayer::Tap(engine::Vector2 at) {
  _input.Down(at);
  _down = at;
}

float Autoplayer::NextReaction() {
  const float lo = std::max(0.0f, _settings.ReactionSeconds - _settings.ReactionJitter);
  const float hi = std::max(lo, _settings.ReactionSeconds + _settings.ReactionJitter);
  if (hi <= lo) return lo;
  return std::uniform_real_distribution<float>(lo, hi)(_random);
}

}  // namespace Game
