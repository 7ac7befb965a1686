/*
 * Runs the bot frame by frame and decides when the run is over. The callbacks set in the
 * constructor link the two: each ended attempt raises _ended, which both bars new levels from
 * starting and switches Step from its stuck timer to its closing timer. They hold references to
 * the world, the flow and this session, so those must stay alive as long as the bot can call them.
 */
#include "app/AutoplaySession.h"

#include <fmt/format.h>

#include <cstdio>
#include <optional>
#include <string>

#include "engine/canvas/Button.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "src/ads/AdCanvasSurface.h"
#include "src/autoplay/Autoplayer.h"
#include "src/flow/GameFlow.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/ui/UIManager.h"

namespace Game {
namespace {

// Game seconds without an ended attempt after which the bot is taken to be stuck.
constexpr float kStuckSeconds = 900;
// Game seconds the last level's end is shown before the run ends.
constexpr float kEndSeconds = 6;

}  // namespace

AutoplaySession::AutoplaySession(engine::World& world, GameFlow& flow,
                                 const AutoplayOptions& options)
    : _flow(flow), _options(options) {
  // One seed feeds both the engine's generator and the bot's own settings.
  engine::Random::Seed(options.Seed);
  Autoplayer::Settings settings;
  settings.ReactionSeconds = options.Reaction;
  // A fifth of the reaction time: 1.0 s gives a jitter of 0.2 s.
  settings.ReactionJitter = options.Reaction / 5;
  settings.Seed = options.Seed;
  // The flow must already have its profile here; coins and level are noted now for the summary to
  // compare with.
  PlayerProfile& profile = *flow.Profile();
  _startCoins = profile.Coin();
  _startLevel = profile.CurrentLevel();
  _bot = std::make_unique<Autoplayer>(
      world, [&flow] { return flow.Controller(); }, profile, settings);
  // With 10 levels asked for, the tenth ended attempt turns the answer to no.
  _bot->MayStartLevel = [this] { return _ended < _options.Levels; };
  // Windowed, the ad network's test ads are drawn over the game; the bot closes each once
  // its countdown says so, as a player who waits for the close does.
  _bot->OverlayTap = [&world]() -> std::optional<engine::Vector2> {
    engine::SceneObject* canvas = world.Find("AdCanvas");
    auto* ads = canvas ? canvas->GetComponent<Velmoth::GameOps::AdCanvasSurface>() : nullptr;
    auto* manager = Velmoth::Common::UI::UIManager::Instance();
    if (!ads || !manager || !ads->IsPanelOpen() || !ads->CloseButton()) return std::nullopt;
    // The wait depends on the wording of the countdown: until it contains "Close the ad" there is
    // no tap. A panel without that text is closed at once.
    if (const engine::Text* text = ads->CountdownText();
        text && text->GetText().find("Close the ad") == std::string::npos)
      return std::nullopt;
    auto* rect = ads->CloseButton()->Object().GetComponent<engine::RectTransform>();
    if (!rect) return std::nullopt;
    const engine::ScreenRect r = manager->GetScreenRect(rect, true);
    // The middle of the button: X 100 and width 40 give 120.
    return engine::Vector2{r.X + r.Width / 2, r.Y + r.Height / 2};
  };
  _bot->OnAttemptEnd = [this](const Autoplayer::Attempt& a) {
    ++_ended;
    // The stuck timer measures the gap between attempts, not the whole run.
    _sinceProgress = 0;
    const auto& t = _bot->GetTotals();
    _bar.Show(_ended, _options.Levels,
              fmt::format("level {} {}, {} won, {} lost", a.Level, a.Won ? "won" : "lost", t.Wins,
                          t.Losses));
  };
}

AutoplaySession::~AutoplaySession() = default;

// The bot moves first, so an attempt that ends in this step counts at once. It keeps being stepped
// while the closing seconds run.
bool AutoplaySession::Step(float frameTime) {
  _bot->Step(frameTime);
  if (_ended >= _options.Levels) {
    _sinceDone += frameTime;
    return _sinceDone < kEndSeconds;
  }
  _sinceProgress += frameTime;
  if (_sinceProgress > kStuckSeconds) {
    _stuck = true;
    return false;
  }
  return true;
}

void AutoplaySession::PrintSummary() const {
  _bar.Finish();
  const auto& t = _bot->GetTotals();
  const PlayerProfile& profile = *_flow.Profile();
  if (_stuck)
    std::printf("Autoplay: nothing ended for %.0f s of play; the bot stopped.\n", kStuckSeconds);
  // Wins and losses count attempts, so a level played three times adds three.
  std::printf("Autoplay: %d levels played (from level %d, now at level %d): %d won, %d lost.\n",
              t.Wins + t.Losses, _startLevel, profile.CurrentLevel(), t.Wins, t.Losses);
  std::printf("  %d picks, %d revives, %d boosters (hint %d, time %d, undo %d).\n", t.Picks,
              t.Revives, t.BoostersUsed(), t.Boosters[0], t.Boosters[1], t.Boosters[2]);
  std::printf("  Coins: %d at the start, %d now.\n", _startCoins, profile.Coin());
}

}  // namespace Game
