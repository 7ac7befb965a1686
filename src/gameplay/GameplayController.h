#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneRef.h"
#include "src/core/GameMode.h"
#include "src/core/ResourceID.h"
#include "src/core/TypeLose.h"
#include "src/gameplay/BoardDrop.h"
#include "src/gameplay/IGameController.h"
#include "src/gameplay/ITutorialDirector.h"
#include "src/gameplay/RevertData.h"
#include "src/levels/LevelData.h"

namespace engine {
class Camera;
}

namespace Game {

class ComboController;
class EconomyRules;
class EffectManager;
class GBoard;
class GHolder;
class GObject;
class IAdPlacements;
class IBoosterOffer;
class IGameplayEvents;
class PlayerController;
class PlayerProfile;
class PlayUI;
class TutorialStep;
struct PlayAreaAnchors;

// The services of the game flow that play uses; all must outlive the controller.
struct GameplayServices {
  PlayerProfile* Profile = nullptr;
  EconomyRules* Economy = nullptr;
  IAdPlacements* Ads = nullptr;
  IGameplayEvents* Events = nullptr;
  IBoosterOffer* BoosterOffer = nullptr;
};

// The controller of one level being played, on a scene object of its own ("GameplayController")
// that the game flow makes when it enters play and destroys after Exit. Setup builds the
// board, the holder, the effects, the play screen and the combo counter once; every LoadLevel
// then starts a fresh attempt at a level 0.2 s later: objects placed, countdown, the pick →
// collect → check cycle, win (bonus stars, then OnLevelCompleted), loss by a full holder or
// by time (the game-over screen with its revive offers), the pause menu and the
// introduction of a newly unlocked booster. The game flow hears of the attempt only through
// OnHome and OnLevelCompleted.
//
// Timed steps are routines on this component. A pause cancels every resume still waiting
// (the 0.2 s of ResumeGame, the landing of an introduction begun before it), so the newest
// pause always holds. A loss stops the countdown, the automatic hint and the introduction;
// picks and collections already under way finish, and the completion check waits for the
// last of them. A group that becomes complete when a moved object settles is collected then,
// for the pick that completed it. Only objects listed on the board can be picked; objects
// thrown out of the holder (undo, revive) land inside the walls and are listed 0.5 s after
// the throw, and a level load takes them back with everything else. Main thread only.
class GameplayController : public engine::Component,
                           public IGameController,
                           public ITutorialDirector {
  VELMOTH_COMPONENT(GameplayController)

 public:
  // Seconds from LoadLevel to the load step, and from ResumeGame to the end of the pause.
  static constexpr float LoadDelay = 0.2f;
  static constexpr float ResumeDelay = 0.2f;
  // Seconds between two bonus stars, and from the last one's landing to OnLevelCompleted.
  static constexpr float BonusStarStagger = 0.2f;
  static constexpr float CompleteDelay = 1.0f;
  // Unpaused seconds before a booster due for introduction is presented.
  static constexpr float IntroduceDelay = 0.5f;
  // Levels up to this index highlight the hint group after some idle seconds.
  static constexpr int AutoHintLastLevel = 3;

  // How a level's objects come onto the board. They are dropped from random points over
  // the middle of the board (BoardDrop::Spread keeps `Spacing` between the points, so no two
  // objects start inside each other and the physics does not have to push them apart), at
  // most `PerFrame` a frame from the load step's frame on, in placing order, each one listed
  // on the board as it appears. While `MaxMoving` or more of the board's objects are still
  // moving (falling, or not yet at rest), the next batch waits, at most `MaxWaitFrames`
  // frames: a big level's pile settles, and stops costing, layer by layer as it grows,
  // instead of all at once. 0 or less: `PerFrame` all on the load step's frame, `Spacing`
  // the points as drawn, `MaxMoving` no waiting. A tutorial's objects all come on the load
  // step's frame, where the tutorial puts them.
  struct DropSettings {
    int PerFrame = 30;
    float Spacing = 1.2f;
    int MaxMoving = 150;
    int MaxWaitFrames = 15;
  };

  // Asks the game flow to return to the home screen.
  std::function<void()> OnHome;
  // A won level, with the stars of the attempt.
  std::function<void(const LevelData&, int)> OnLevelCompleted;

  GameplayController();
  ~GameplayController() override;

  // Loads the board group, the holder (SevenSlot only), the effects under this object,
  // shows "PlayUI" and sets up every piece with this controller. `camera` and `factory`
  // must outlive the controller, as must the services.
  void Setup(engine::Camera* camera, IObjectFactory* factory, GameMode mode,
             const GameplayServices& services);
  // Gives every object back to the factory (the undo records and the running effects end
  // with them) and, 0.2 s later, starts an attempt at a copy of `levelData`; `source` is why
  // it is loaded ("home", "next_level", "restart", "game_over").
  void LoadLevel(const LevelData& levelData, std::string source);
  // Starts the attempt once the level's objects are placed.
  void OnReset();
  // Clears the pause 0.2 s from now, unless a pause comes first.
  void ResumeGame();
  // Pauses at once and cancels every pending resume.
  void PauseGame();
  // The board's and the holder's objects go back to the factory, and so do objects thrown out
  // of the holder that are not listed on the board yet.
  void ReleaseGame();
  // The board's objects go back to the factory.
  void StoreObject3Ds();
  // Adds `stars` (may be negative) to the attempt's total and shows it.
  void AddStars(int stars);
  // Adds `seconds` to the countdown, which never goes below 0 (a revive after the time ran
  // out, extra time).
  void AddTime(float seconds);
  // Ends the attempt as lost and shows the game-over screen.
  void GameOver(TypeLose type);
  // Brings a lost attempt back: 60 more seconds after the time ran out; after a full holder
  // the holder's objects go back onto the board and the countdown resumes.
  void ReviveGame(TypeLose type);
  // The banner's height changed: the play screen's footer, the holder and the board's
  // bottom wall follow.
  void SetAdBorderPosition(float offsetY);
  // Stops everything of the attempt, gives the objects back, releases the play screen and
  // destroys the board.
  void Exit();

  // The play screen's handlers. The pause button (and the back key) opens the pause menu
  // while the attempt runs, and does nothing once it is over. A booster with an empty stock
  // opens the offer (play paused meanwhile); Hint picks, when its lift ends, the hint group's
  // objects still listed, while there is room; Time adds 60 s when its clock lands (nothing once
  // the attempt is over); Undo takes back the latest pick (refused, unspent, while a pick is on its
  // way or a collection runs, or when its object has left the holder since: that record is
  // dropped). A full-holder revive drops every undo record. Nothing happens once the attempt is
  // over.
  void OnPauseTouched();
  void OnBooster(ResourceID type);

  // Collects a group that became complete without an arrival (its last member settled after
  // an insertion had shifted it), and decides a full holder once every held object has
  // settled.
  void Update() override;

  // IGameController.
  engine::Camera* CameraGameplay() const override { return _camera; }
  IObjectFactory* GFactory() const override { return _factory; }
  void SetGFactory(IObjectFactory* factory) override { _factory = factory; }
  bool IsOver() const override { return _isOver; }
  bool IsPause() const override { return _isPause; }
  void SelectObject3D(GObject* objSelected) override;

  // ITutorialDirector.
  void HideHighlightObjects() override;
  void HighlightObjectIndex(int index) override;
  void RunRoutine(engine::Routine routine) override;
  void FinishTutorial() override;

  // Applies from the next load step on.
  void SetDropSettings(const DropSettings& settings) { _dropSettings = settings; }
  const DropSettings& GetDropSettings() const { return _dropSettings; }
  // Objects of the level still to come onto the board (the drop is under way); the
  // attempt cannot be won before they have come and gone.
  size_t PendingDrops() const { return _drop.PendingCount(); }

  float CurrentTimer() const { return _currentTimer; }
  // The attempt's stars, those still flying to the star counter included: what a win
  // reports. The play screen shows only the stars that have landed.
  int Stars() const { return _stars; }
  int StarsInFlight() const { return _starsInFlight; }
  bool CountdownRunning() const { return _routineTime.IsRunning(); }
  const LevelData& CurrentLevelData() const { return _levelData; }
  const LevelData& BackupLevelData() const { return _backupLevelData; }
  // The tutorial leading the picks now, or null.
  const TutorialStep* Tutorial() const { return _tutorialStep.get(); }
  // Picks from release to the end of their collection check.
  int PicksUnderWay() const { return _picksUnderWay; }
  // Collections of groups completed without an arrival, until their check.
  int CollectionsUnderWay() const { return _collectionsUnderWay; }

  // Where an object of the attempt is. Every object the attempt took from the factory is in
  // exactly one of these places until it goes back to the factory (Elsewhere: in a pool, or
  // not this attempt's).
  enum class Place {
    Board,           // listed on the board
    Holder,          // settled in a slot
    FlyingToHolder,  // in a slot, still flying to it (picked, shifted or restored)
    Thrown,          // thrown out of the holder, listed on the board once the throw ends
    Collecting,      // taken out of the holder by a collection, shrinking away
    Elsewhere,
  };
  Place PlaceOf(const GObject* obj) const;
  // The objects thrown out of the holder (undo, revive) that are not listed yet: they land
  // on the board and cannot be touched until they are listed, 0.5 s after the throw.
  std::vector<GObject*> ThrownObjects() const;
  // The objects of collections still running (taken out of the holder, not yet pooled).
  std::vector<GObject*> CollectingObjects() const;
  // The undo records, oldest first.
  const std::vector<RevertData>& RevertDatas() const { return _revertDatas; }
  GBoard* Board() const;
  GHolder* Holder() const;
  PlayerController* Player() const;
  PlayUI* Screen() const;
  ComboController* Combo() const { return _comboController.get(); }
  EffectManager* Effects() const;

 private:
  void LoadStep(const LevelData& levelData, const std::string& source);
  // Takes an object of `id` from the factory, makes it one of the attempt's objects under
  // this controller at `localPosition` and lists it on the board; null (logged) when the
  // factory has none.
  GObject* PlaceObject(const std::string& id, const engine::Vector3& localPosition);
  // Draws the drop point of every object of the level, in placing order, and starts the
  // drop.
  void StartDrop();
  // Places the objects due this frame.
  void DropBatch();
  // Once a frame while objects are still to come: the next batch, unless too many are
  // still moving and it has not waited long.
  void StepDrop();
  int MovingBoardObjects() const;
  // Creates the tutorial for the level being loaded (a negative Duration), which is about to
  // place `objectCount` objects. A script that cannot be read or does not fit the level is
  // logged, and the level is played without a tutorial.
  void InitTutorial(int objectCount);
  bool TutorialRunning() const { return _tutorialStep != nullptr; }
  PlayAreaAnchors Anchors() const;
  void StartCountdown();
  void StopCountdown();
  engine::Routine RoutineTimer();
  engine::Routine RoutineCheckUnlockBooster();
  // Highlights the hint group after SecondForHint seconds of unpaused play without a touch;
  // a touch takes the highlight off and starts the count again. Never picks, costs nothing.
  engine::Routine RoutineHint();
  engine::Routine ProcessAddObjectToHolder(engine::SceneRef<GObject> obj, std::function<void()> cb);
  engine::Routine ProcessCollectHolder(engine::SceneRef<GObject> obj);
  // What a collection leaves for the undo record of the pick that completed the group.
  struct CollectOutcome {
    bool Ended = false;
    bool Collected = false;
    int Stars = 0;
    std::map<int, std::string> HolderItems;
  };
  // The collection of `group`, just taken out of the holder from slots `indexs`: the
  // animation, then vibration, one more combo, the gaps closed, the burst and the stars.
  // `outcome` gets the stars and the slots and identifiers of the two members other than
  // `picked`; Ended is set last, also when the holder went away first.
  engine::Routine RunCollection(std::vector<GObject*> group, std::vector<int> indexs,
                                engine::SceneRef<GObject> picked,
                                std::shared_ptr<CollectOutcome> outcome);
  // Collects a group no arrival collected, for the pick that completed it: the newest undo
  // record naming one of its members is given the collection, then the completion check
  // runs.
  engine::Routine ProcessCollectGroup(std::vector<GObject*> group, std::vector<int> indexs);
  // A pick on its way or a collection running: either ends with the completion check.
  bool Busy() const { return _picksUnderWay > 0 || _collectionsUnderWay > 0; }
  void ProcessCheckComplete();
  // The effect canvas draws above every screen, so it is drawn only while nothing covers
  // the play screen: no ring, star or clock over the pause menu or the game-over screen.
  void ShowEffectsOnlyOverPlay();
  engine::Routine RoutineWin();
  engine::Routine WaitFor(float delay, std::function<void()> cb);
  engine::Routine WaitUntilClosed(engine::ObjectId screen, std::function<void()> cb);
  void CalculateStars(int stars, const engine::Vector3& centre);
  // Earns `stars` at once and flies them from `from` to the star counter, one every
  // BonusStarStagger; the counter counts each as it lands.
  void FlyStars(int stars, const engine::Vector3& from);
  void ShowStars();
  engine::Vector3 ToUIWorld(const engine::Vector3& gameplayWorld) const;
  void ShowGameOverScreen(TypeLose type);
  void RestartAfterLoss(TypeLose type);
  void TrackLoss(TypeLose type);
  void OnContinue(TypeLose type);
  void OnWatchAd(TypeLose type);
  void ShowPauseMenu();
  // Raises the attempt's counter, reports and takes one booster of `type`.
  void SpendBooster(ResourceID type);
  void UseHint(GBoard& board, GHolder& holder, PlayUI& ui);
  void UseUndo(GHolder& holder);
  // Points the holder's throws at the middle of the play area, over the bottom wall.
  void AimThrows();
  // `obj` has just been thrown out of the holder: untouchable and unlisted until
  // ListThrown.
  void AwaitListing(GObject* obj);
  // Lists a thrown object on the board, unless a level load took it back meanwhile.
  void ListThrown(GObject* obj);

  engine::Camera* _camera = nullptr;
  IObjectFactory* _factory = nullptr;
  GameMode _mode = GameMode::SevenSlot;
  GameplayServices _services;
  engine::SceneRef<PlayUI> _playUI;
  engine::SceneRef<GBoard> _board;
  engine::SceneRef<GHolder> _holder;
  engine::SceneRef<PlayerController> _playerController;
  engine::SceneRef<EffectManager> _effects;
  std::unique_ptr<ComboController> _comboController;
  engine::RoutineHandle _routineTime;
  engine::RoutineHandle _routineIntroduce;
  engine::RoutineHandle _routineAutoHint;
  // ResumeGame's delayed steps still waiting; a pause stops them.
  std::vector<engine::RoutineHandle> _pendingResumes;
  // Raised by every pause, so a resume begun before it (an introduction landing) is stale.
  uint64_t _pauseCount = 0;
  DropSettings _dropSettings;
  BoardDrop _drop;
  // Frames since the drop's last batch.
  int _dropWaited = 0;
  LevelData _backupLevelData;
  LevelData _levelData;
  float _currentTimer = 0;
  // Seconds of play without a touch; kept from one level to the next.
  float _timeShowHint = 0;
  bool _isOver = false;
  bool _isPause = false;
  int _stars = 0;
  // Stars earned whose flight to the counter has not ended; a new attempt starts a new
  // generation, so flights of an earlier one land nowhere.
  int _starsInFlight = 0;
  uint32_t _starGeneration = 0;
  int _picksUnderWay = 0;
  int _collectionsUnderWay = 0;
  // A full holder whose held objects were still moving: decided once they have settled.
  bool _checkPending = false;
  std::vector<engine::SceneRef<GObject>> _thrownObjects;
  std::vector<engine::SceneRef<GObject>> _collecting;
  std::vector<RevertData> _revertDatas;
  // The running tutorial; dropped when it finishes and at every load.
  std::unique_ptr<TutorialStep> _tutorialStep;
  // The game-over screen's state for the loss shown now.
  bool _hasShowReward = false;
  int _coinWatchAd = 0;
  int _priceRevive = 0;
};

}  // namespace Game
