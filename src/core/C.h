#pragma once

#include <cstdint>
#include <string_view>

#include "engine/scene/Layers.h"

namespace Game {

// The game's tuning values, grouped by topic. Fixed at compile time and read by name
// (C::GameConfig::CountMatch). A few economy values are only defaults: the player
// profile reads its own saved key first and falls back to these.
class C {
 public:
  // Touch tuning.
  class DragConfig {
   public:
    static constexpr float MultiDragObject = 8.0f;
    static constexpr float RadiusTap = 25.0f;
    static constexpr float DeltaTimeTap = 0.3f;
    static constexpr float SpeedTouch = 0.5f;
    static constexpr float DragHeight = 3.0f;
    static constexpr float HeightInHolder = 1.5f;
  };

  class AnimationConfig {
   public:
    // Half of it (0.15 s) is the shrink phase of a collected group.
    static constexpr float TimeAddObject = 0.3f;
    // Seconds for collected objects to gather at their common centre.
    static constexpr float TimeMatchObject = 0.3f;
    // World units per frame of an object flying to its slot; also the holder's spin
    // factor (degrees per frame at 60 frames per second).
    static constexpr float SpeedMoving = 1.0f;
    // Scale of a highlighted object (1 otherwise).
    static constexpr float ScaleTouched = 1.15f;
  };

  // Names of the physics layers the game uses.
  class GameLayer {
   public:
    // Spelt once, in the engine's layer table (engine::Layers::Names), and read from it here.
    // Objects on the board that can be touched.
    static constexpr std::string_view LayerIdleObject =
        engine::Layers::LayerToName(engine::Layers::IdleObject);
    // Objects flying to or held in the holder; not touchable.
    static constexpr std::string_view LayerDragObject =
        engine::Layers::LayerToName(engine::Layers::DragObject);
    static constexpr std::string_view LayerHolder =
        engine::Layers::LayerToName(engine::Layers::Holder);
    // The ground plane that ray casts hit.
    static constexpr std::string_view LayerGround =
        engine::Layers::LayerToName(engine::Layers::Ground);
  };

  class GameConfig {
   public:
    static constexpr int32_t MaximumMission = 2;
    // Seconds added by the Time booster and by a revive after the countdown ran out.
    static constexpr float BonusTime = 60.0f;
    // Size of a collected group; copies of every board identifier placed in a level.
    static constexpr int32_t CountMatch = 3;
    // Seconds a combo of two or more stays alive after the latest collection.
    static constexpr float DurationCombo = 5.0f;
    // Seconds of countdown left per bonus star at the end of a won level.
    static constexpr float StarPerSecond = 10.0f;
    // Seconds of countdown per object when level durations are computed.
    static constexpr int32_t DefaultTimePerObject = 3;
  };

  class PriceConfigs {
   public:
    // Default coin price of a revive (profile key "PRICE_REVIVE").
    static constexpr int32_t PricePerRevive = 800;
  };

  // Coin amounts.
  class RewardConfigs {
   public:
    static constexpr int32_t FreeCoin = 100;
    // Default coins for a rewarded ad ("REWARD_WATCH_AD") and for the free reward
    // ("REWARD_FREE").
    static constexpr int32_t CoinPerWatchAd = 100;
    // Added to the piggy bank each time its collect screen is shown.
    static constexpr int32_t PiggyCoinPerMatch = 500;
    // Coins at which the piggy bank's gauge is full.
    static constexpr int32_t MaximumCoinInBank = 6000;
    // Coins for completing level 1.
    static constexpr int32_t CoinCompleteTutorial = 500;
    // Default coins for completing every fifth level ("REWARD_LEVEL_COMPLETE").
    static constexpr int32_t CoinCompleteLevel = 50;
  };

  // Ad placement names, sent to the ad manager and analytics as they stand, and the
  // level thresholds of the ad rules.
  class AdsConfig {
   public:
    static constexpr std::string_view PLACEMENT_INTERSTITIAL_OPEN_GAME = "intersitial_open_game";
    static constexpr std::string_view PLACEMENT_INTERSTITIAL_PAUSE = "intersitial_pause";
    static constexpr std::string_view PLACEMENT_INTERSTITIAL_LEVEL_COMPLETE =
        "intersitial_level_complete";
    static constexpr std::string_view PLACEMENT_INTERSTITIAL_GAME_OVER = "intersitial_game_over";
    static constexpr std::string_view PLACEMENT_REWARDED_SHOP = "rewarded_shop";
    static constexpr std::string_view PLACEMENT_REWARDED_BOOSTER = "rewarded_booster";
    static constexpr std::string_view PLACEMENT_REWARDED_LEVEL_COMPLETE = "rewarded_level_complete";
    static constexpr std::string_view PLACEMENT_REWARDED_GAME_OVER = "rewarded_game_over";
    // First level from which interstitials are requested, and from which entering the
    // home screen also requests the banner.
    static constexpr int32_t LevelShowAd = 2;
    // First level from which an interstitial may follow a won level, and from which
    // starting a level requests an interstitial and the banner.
    static constexpr int32_t AdsGameCompleteCondition = 2;
    // First level from which an interstitial may follow a lost level, or a restart or
    // exit from the pause screen.
    static constexpr int32_t AdsGameOverCondition = 5;
  };

  class TimeConfig {
   public:
    // Hours between two free shop rewards.
    static constexpr int32_t HourPerRewardFree = 24;
    // Seconds without a touch before the automatic hint shows.
    static constexpr int32_t SecondForHint = 5;
    static constexpr int32_t TimeCheckAfterComplete = 5;
  };

  // The button that closed a screen; the screen acts on it once its closing animation
  // has ended.
  enum class BtnType : int32_t {
    None = 0,
    Resume = 1,
    Home = 2,
    Howtoplay = 3,
    Restart = 4,
    Play = 5
  };
};

}  // namespace Game
