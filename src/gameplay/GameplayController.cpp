#include "src/gameplay/GameplayController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "engine/camera/Camera.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/RigidBody.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "src/audio/SoundHooks.h"
#include "src/audio/SoundManager.h"
#include "src/core/C.h"
#include "src/flow/rules/EconomyRules.h"
#include "src/flow/rules/IAdPlacements.h"
#include "src/flow/rules/IBoosterOffer.h"
#include "src/flow/rules/IGameplayEvents.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/gameplay/ComboController.h"
#include "src/gameplay/EffectManager.h"
#include "src/gameplay/G7Holder.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/GHolder.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/PlayAreaAnchors.h"
#include "src/gameplay/PlayerController.h"
#include "src/gameplay/TutorialStep.h"
#include "src/objects/IObjectFactory.h"
#include "src/screens/GameOverUI.h"
#include "src/screens/MessageUI.h"
#include "src/screens/PauseUI.h"
#include "src/screens/PlayUI.h"
#include "src/screens/QuitUI.h"
#include "src/screens/RewardUI.h"
#include "src/screens/UICombo.h"
#include "src/screens/UnlockItemUI.h"
#include "src/ui/UIManager.h"
#include "src/util/GameUtils.h"

namespace Game {

namespace {

using Velmoth::Common::UI::UIManager;

std::string LowerCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view LossResult(TypeLose type) {
  return type == TypeLose::FullHolder ? "no_more_move" : "time_up";
}

template <class T>
T* Instantiate(const char* path, engine::SceneObject& parent) {
  auto made =
      engine::Resources::InstantiateTemplate(path, &parent.GetTransform(), &parent.GetWorld());
  if (!made) {
    engine::Log::Error("GameplayController: {}", made.ErrorMessage());
    return nullptr;
  }
  T* component = (*made)->GetComponent<T>();
  if (!component) engine::Log::Error("GameplayController: {} has no component it needs", path);
  return component;
}

}  // namespace

GameplayController::GameplayController() = default;
GameplayController::~GameplayController() = default;

GBoard* GameplayController::Board() const {
  return _board.Get();
}
GHolder* GameplayController::Holder() const {
  return _holder.Get();
}
PlayerController* GameplayController::Player() const {
  return _playerController.Get();
}
PlayUI* GameplayController::Screen() const {
  return _playUI.Get();
}
EffectManager* GameplayController::Effects() const {
  return _effects.Get();
}

void GameplayController::Setup(engine::Camera* camera, IObjectFactory* factory, GameMode mode,
                               const GameplayServices& services) {
  VELMOTH_ASSERT(services.Profile && services.Economy && services.Ads && services.Events &&
                     services.BoosterOffer,
                 "GameplayController::Setup needs every service");
  _camera = camera;
  _factory = factory;
  _mode = mode;
  _services = services;

  GBoard* board = Instantiate<GBoard>("Gameplay/BoardGroup", Object());
  _board = board;
  if (board) _playerController = board->Object().GetComponentInChildren<PlayerController>();
  if (mode == GameMode::SevenSlot)
    _holder = static_cast<GHolder*>(Instantiate<G7Holder>("Gameplay/Holders/G7Holder", Object()));
  EffectManager* effects = Instantiate<EffectManager>("Gameplay/EffectManager", Object());
  _effects = effects;
  UIManager* manager = UIManager::Instance();
  VELMOTH_ASSERT(manager, "GameplayController::Setup needs the screen manager");
  if (effects) {
    effects->Setup(this);
    effects->SetCameraUI(manager->CameraUI());
  }

  PlayUI* playUI = manager->ShowUIOnTop<PlayUI>("PlayUI");
  _playUI = playUI;
  VELMOTH_ASSERT(playUI, "GameplayController::Setup: the play screen did not load");
  engine::SceneRef<GameplayController> self(this);
  playUI->Setup(
      *_services.Profile, *_services.Economy,
      [self] {
        if (auto* c = self.Get()) c->OnPauseTouched();
      },
      [self](ResourceID type) {
        if (auto* c = self.Get()) c->OnBooster(type);
      });
  playUI->OnExportLevel = [] {};

  const PlayAreaAnchors anchors = Anchors();
  if (board) board->Setup(this, anchors);
  if (GHolder* holder = Holder()) {
    holder->Setup(this, anchors.BlockHolder);
    holder->PlaySfxThrowObject = SoundHooks::ThrowObject();
  }
  if (PlayerController* player = Player()) {
    player->Setup(this, board);
    player->IsUIInteractable = [] {
      UIManager* m = UIManager::Instance();
      return !m || m->IsUIInteractable();
    };
  }
  _comboController = std::make_unique<ComboController>(playUI->ComboUI, SoundHooks::Combo());
}

PlayAreaAnchors GameplayController::Anchors() const {
  PlayAreaAnchors a;
  PlayUI* ui = Screen();
  if (!ui) return a;
  a.BlockUp = ui->ScreenPointOf(ui->BlockUp);
  a.BlockLeft = ui->ScreenPointOf(ui->BlockLeft);
  a.BlockDown = ui->ScreenPointOf(ui->BlockDown);
  a.BlockRight = ui->ScreenPointOf(ui->BlockRight);
  a.BlockHolder = ui->ScreenPointOf(ui->BlockHolder);
  return a;
}

void GameplayController::LoadLevel(const LevelData& levelData, std::string source) {
  ReleaseGame();
  // Every object has gone back to the factory: the undo records naming them and the effects
  // still working on them (a hint's lift would pick them when it ends) go too, so nothing
  // acts on them before the attempt starts.
  _revertDatas.clear();
  if (EffectManager* effects = Effects()) effects->StopAllEffects();
  StartRoutine(WaitFor(LoadDelay, [this, level = levelData, source = std::move(source)] {
    LoadStep(level, source);
  }));
}

void GameplayController::LoadStep(const LevelData& levelData, const std::string& source) {
  // Everything of the attempt before goes: its timed steps and its effects, whose landing
  // callbacks would otherwise reach into this attempt.
  StopAllRoutines();
  _pendingResumes.clear();
  _picksUnderWay = 0;
  _collectionsUnderWay = 0;
  _checkPending = false;
  _collecting.clear();
  if (EffectManager* effects = Effects()) effects->StopAllEffects();
  _services.Events->TrackGameStart(levelData.Index, source);
  _services.Events->GameSession().Level = levelData.Index;
  _backupLevelData = GameUtils::Clone(levelData);
  _levelData = GameUtils::Clone(levelData);
  if (PlayUI* ui = Screen()) ui->LoadLevel(levelData.Index);
  // A tutorial of an earlier attempt has nothing to lead in this one.
  _tutorialStep.reset();
  if (_levelData.IsTutorial())
    InitTutorial(C::GameConfig::CountMatch * static_cast<int>(_levelData.Board.size()));

  if (_tutorialStep) {
    for (size_t i = 0; i < _levelData.Board.size(); ++i) {
      for (int j = 0; j < C::GameConfig::CountMatch; ++j) {
        const int number = j + static_cast<int>(i) * C::GameConfig::CountMatch;
        GObject* obj = PlaceObject(_levelData.Board[i], _tutorialStep->GetPositionByIndex(number));
        if (obj) _tutorialStep->AddTutorialObject(number, obj);
      }
    }
  } else {
    StartDrop();
  }
  _currentTimer = static_cast<float>(_levelData.Duration);
  if (_tutorialStep) {
    _services.Events->TrackTutorialStart();
    // May finish the tutorial at once (an object of a step is missing) and drop it.
    _tutorialStep->Start();
  }
  OnReset();
}

GObject* GameplayController::PlaceObject(const std::string& id,
                                         const engine::Vector3& localPosition) {
  engine::Transform* t = _factory ? _factory->GetObject3D(id) : nullptr;
  if (!t) {
    engine::Log::Error("GameplayController: no object for identifier '{}' of level {}", id,
                       _levelData.Index);
    return nullptr;
  }
  t->Object().SetName("Object_" + id);
  t->SetParent(&Object().GetTransform());
  t->SetLocalScale(engine::Vector3(1));
  auto* obj = t->Object().GetComponent<GObject>();
  if (GBoard* board = Board(); board && obj) board->AddObject(obj);
  t->SetLocalPosition(localPosition);
  return obj;
}

void GameplayController::StartDrop() {
  GBoard* board = Board();
  const engine::Vector3 c = board ? board->CenterBoard : engine::Vector3(0);
  std::vector<engine::Vector3> points;
  for (size_t i = 0; i < _levelData.Board.size(); ++i) {
    for (int j = 0; j < C::GameConfig::CountMatch; ++j) {
      // Drawn one after the other, in this order, so the same seed gives the same points.
      const float x = engine::Random::Range(-3.0f, 3.0f);
      const float y = engine::Random::Range(1.0f, 5.0f);
      const float z = engine::Random::Range(-3.0f, 3.0f);
      points.push_back({c.x + x, y, c.z + z});
    }
  }
  points = BoardDrop::Spread(std::move(points), _dropSettings.Spacing);
  std::vector<BoardDrop::Entry> entries;
  entries.reserve(points.size());
  size_t n = 0;
  for (const std::string& id : _levelData.Board)
    for (int j = 0; j < C::GameConfig::CountMatch; ++j) entries.push_back({id, points[n++]});
  _drop.Start(std::move(entries), _dropSettings.PerFrame);
  DropBatch();
}

void GameplayController::DropBatch() {
  _dropWaited = 0;
  for (const BoardDrop::Entry& e : _drop.TakeBatch()) PlaceObject(e.Id, e.Position);
}

void GameplayController::StepDrop() {
  ++_dropWaited;
  const int limit = _dropSettings.MaxMoving;
  if (limit > 0 && _dropWaited < _dropSettings.MaxWaitFrames && MovingBoardObjects() >= limit)
    return;
  DropBatch();
}

int GameplayController::MovingBoardObjects() const {
  GBoard* board = Board();
  if (!board) return 0;
  int moving = 0;
  for (GObject* o : board->Objects())
    if (const engine::RigidBody* body = o->Body(); body && !body->IsSleeping()) ++moving;
  return moving;
}

void GameplayController::InitTutorial(int objectCount) {
  auto made = TutorialStep::Load(*this, *_services.Events, objectCount);
  if (!made) {
    engine::Log::Error("GameplayController: level {} is played without a tutorial: {}",
                       _levelData.Index, made.ErrorMessage());
    return;
  }
  _tutorialStep = std::move(*made);
}

void GameplayController::OnReset() {
  _stars = 0;
  _starsInFlight = 0;
  ++_starGeneration;
  _isOver = false;
  ResumeGame();
  _revertDatas.clear();
  if (_comboController) _comboController->Reset();
  if (PlayUI* ui = Screen()) {
    ui->Reset();
    ui->EnableTutorial(TutorialRunning());
    ui->UpdateDuration(PlayUI::RoundSeconds(_currentTimer));
  }
  StopCountdown();
  if (_levelData.Duration > 0) StartCountdown();
  if (GHolder* holder = Holder()) holder->Reset();
  if (PlayerController* player = Player()) player->Reset();
  if (_services.Profile->CurrentLevel() >= C::AdsConfig::AdsGameCompleteCondition) {
    _services.Ads->RequestInterstitial();
    _services.Ads->StartRequestBanner(0.5f);
  }
  _services.Ads->RequestRewardedAd();
  if (_levelData.IsTutorial()) return;
  if (_routineIntroduce.IsRunning()) StopRoutine(_routineIntroduce);
  _routineIntroduce = StartRoutine(RoutineCheckUnlockBooster());
  if (_levelData.Index <= AutoHintLastLevel) _routineAutoHint = StartRoutine(RoutineHint());
}

engine::Routine GameplayController::RoutineHint() {
  bool showing = false;
  std::vector<engine::SceneRef<GObject>> remembered;
  engine::Input& input = GetWorld().System<engine::Input>();
  while (true) {
    if (!_isOver && !_isPause && !showing) _timeShowHint += engine::Time::DeltaTime();
    if (input.TouchCount() > 0) {
      _timeShowHint = 0;
      showing = false;
      for (const auto& ref : remembered)
        if (GObject* o = ref.Get()) o->EnableHighlight(false);
      remembered.clear();
    }
    GBoard* board = Board();
    GHolder* holder = Holder();
    if (_timeShowHint >= static_cast<float>(C::TimeConfig::SecondForHint) && !showing && board &&
        holder) {
      showing = true;
      _timeShowHint = 0;
      const std::vector<GObject*> hint = board->GetHintObjects(holder->GetHintObjectID());
      remembered.assign(hint.begin(), hint.end());
      if (!hint.empty() && static_cast<int>(hint.size()) <= holder->GetRemainingSlot())
        for (GObject* o : hint) o->EnableHighlight(true);
    }
    co_await engine::NextFrame();
  }
}

void GameplayController::ResumeGame() {
  _pendingResumes.erase(std::remove_if(_pendingResumes.begin(), _pendingResumes.end(),
                                       [](const engine::RoutineHandle& h) { return h.IsDone(); }),
                        _pendingResumes.end());
  _pendingResumes.push_back(StartRoutine(WaitFor(ResumeDelay, [this] {
    _isPause = false;
    if (_comboController) _comboController->SetPause(false);
  })));
}

void GameplayController::PauseGame() {
  // A resume asked for before this pause must not end it.
  for (const engine::RoutineHandle& h : _pendingResumes)
    if (h.IsRunning()) StopRoutine(h);
  _pendingResumes.clear();
  ++_pauseCount;
  _isPause = true;
  if (_comboController) _comboController->SetPause(true);
}

void GameplayController::ReleaseGame() {
  // What has not come onto the board yet never left the factory.
  _drop.Clear();
  if (GBoard* board = Board()) board->ClearObjects();
  if (GHolder* holder = Holder()) holder->StoreObject3Ds();
  // Thrown objects still waiting to be listed are neither on the board nor in the holder;
  // their throws' endings find them gone from the list and leave them in the pool.
  std::vector<engine::SceneRef<GObject>> thrown = std::move(_thrownObjects);
  _thrownObjects.clear();
  for (const auto& ref : thrown)
    if (GObject* obj = ref.Get(); obj && _factory) _factory->StoreObject3D(&obj->GetTransform());
  // Groups still shrinking away in a collection end at once: completing their animations
  // gives their members back to the factory now, not in the first frames of the next attempt.
  std::vector<engine::SceneRef<GObject>> collecting = std::move(_collecting);
  _collecting.clear();
  for (const auto& ref : collecting)
    if (GObject* obj = ref.Get()) engine::Tween::KillTweensOf(&obj->Object(), true);
}

void GameplayController::StoreObject3Ds() {
  if (GBoard* board = Board()) board->ClearObjects();
}

void GameplayController::AddStars(int stars) {
  _stars += stars;
  ShowStars();
}

void GameplayController::ShowStars() {
  if (PlayUI* ui = Screen()) ui->SetStars(std::max(0, _stars - _starsInFlight));
}

void GameplayController::FlyStars(int stars, const engine::Vector3& from) {
  EffectManager* effects = Effects();
  PlayUI* ui = Screen();
  if (!effects || !ui || !ui->TransformStar) {
    AddStars(stars);
    return;
  }
  _stars += stars;
  _starsInFlight += stars;
  const engine::Vector3 to = ui->TransformStar->GetTransform().Position();
  for (int i = 0; i < stars; ++i)
    effects->PlayEffectAddStar(static_cast<float>(i) * BonusStarStagger, from, to,
                               [this, generation = _starGeneration] {
                                 if (generation != _starGeneration || _starsInFlight <= 0) return;
                                 --_starsInFlight;
                                 ShowStars();
                               });
}

void GameplayController::AddTime(float seconds) {
  _currentTimer = std::max(0.0f, _currentTimer + seconds);
}

void GameplayController::StartCountdown() {
  _routineTime = StartRoutine(RoutineTimer());
}

void GameplayController::StopCountdown() {
  if (_routineTime.IsRunning()) StopRoutine(_routineTime);
  _routineTime = {};
}

engine::Routine GameplayController::RoutineTimer() {
  while (true) {
    if (_isOver) co_return;
    if (_currentTimer > 0) {
      if (!_isPause) _currentTimer = std::max(0.0f, _currentTimer - engine::Time::DeltaTime());
      if (PlayUI* ui = Screen()) ui->UpdateDuration(PlayUI::RoundSeconds(_currentTimer));
      co_await engine::NextFrame();
      continue;
    }
    // The countdown reached 0 on the frame before: the time is up.
    _isOver = true;
    _currentTimer = 0;
    if (PlayUI* ui = Screen()) ui->UpdateDuration(0);
    _routineTime = {};
    GameOver(TypeLose::TimerUp);
    co_return;
  }
}

engine::Routine GameplayController::WaitFor(float delay, std::function<void()> cb) {
  co_await engine::Seconds(delay);
  if (cb) cb();
}

engine::Routine GameplayController::WaitUntilClosed(engine::ObjectId screen,
                                                    std::function<void()> cb) {
  engine::World& world = GetWorld();
  engine::Until closed{[&world, screen] {
    engine::SceneObject* o = world.FindById(screen);
    return !o || !o->ActiveInHierarchy();
  }};
  co_await closed;
  if (cb) cb();
}

void GameplayController::SelectObject3D(GObject* objSelected) {
  GHolder* holder = Holder();
  GBoard* board = Board();
  if (!holder || !objSelected || !holder->CanAddObject()) return;
  // Only an object in play on the board can be picked: not one thrown back and not listed
  // yet, nor one that has left the board since the finger went down.
  if (!board || !board->Contains(objSelected)) return;
  StartRoutine(ProcessAddObjectToHolder(objSelected, {}));
}

engine::Routine GameplayController::ProcessAddObjectToHolder(engine::SceneRef<GObject> ref,
                                                             std::function<void()> cb) {
  GObject* obj = ref.Get();
  GHolder* holder = Holder();
  if (!obj || !holder) co_return;
  // While the tutorial leads, only its current step's object may be picked.
  if (_tutorialStep && !_tutorialStep->CanSelect(obj)) co_return;
  auto arrived = std::make_shared<bool>(false);
  if (!holder->AddObject(obj, [arrived] { *arrived = true; })) co_return;
  obj->EnableCollider(false);
  obj->EnableTouch(false);
  if (GBoard* board = Board()) board->RemoveObject(obj);
  ++_picksUnderWay;
  // Awaiters are named, not temporaries of the co_await: the compiler destroys a temporary
  // awaiter holding a heap-allocated condition twice.
  engine::Until arrivedOrGone{[arrived, ref] { return *arrived || !ref; }};
  co_await arrivedOrGone;
  if (auto* sound = SoundManager::Instance()) sound->PlaySfxAddedObject();
  if (cb) cb();
  // Its own routine on this controller, stopped with the others.
  StartRoutine(ProcessCollectHolder(ref));
}

engine::Routine GameplayController::ProcessCollectHolder(engine::SceneRef<GObject> ref) {
  RevertData record;
  record.SelectItem = ref;
  GHolder* holder = Holder();
  GObject* obj = ref.Get();
  std::vector<int> indexs;
  std::vector<GObject*> group;
  if (holder && obj && holder->CanMatchInHolder())
    group = holder->GetCollectableObjects(obj, indexs);
  const bool own = std::find(group.begin(), group.end(), obj) != group.end();
  if (own) {
    auto outcome = std::make_shared<CollectOutcome>();
    StartRoutine(RunCollection(group, indexs, ref, outcome));
    engine::Until ended{[outcome] { return outcome->Ended; }};
    co_await ended;
    record.Stars = outcome->Stars;
    record.HolderItems = std::move(outcome->HolderItems);
  }
  _revertDatas.push_back(std::move(record));
  // The group taken is another identifier's, complete since its last member settled after an
  // insertion had shifted it: this pick collected nothing, and the group goes for the pick
  // that completed it. Started before this pick counts as done, so no check sees a full
  // holder in between.
  if (!group.empty() && !own)
    StartRoutine(ProcessCollectGroup(std::move(group), std::move(indexs)));
  --_picksUnderWay;
  ProcessCheckComplete();
  // Every pick under a running tutorial was its current step's; it may finish the tutorial,
  // which drops it.
  if (_tutorialStep) _tutorialStep->FinishStep();
}

engine::Routine GameplayController::RunCollection(std::vector<GObject*> group,
                                                  std::vector<int> indexs,
                                                  engine::SceneRef<GObject> picked,
                                                  std::shared_ptr<CollectOutcome> outcome) {
  GHolder* holder = Holder();
  if (!holder || group.empty()) {
    outcome->Ended = true;
    co_return;
  }
  // The group's members go back to the factory during the animation: keep what the undo
  // needs of them now.
  const GObject* own = picked.Get();
  std::map<int, std::string> older;
  for (size_t k = 0; k < group.size() && older.size() < 2; ++k)
    if (group[k] != own) older[indexs[k]] = group[k]->ID;
  for (GObject* o : group) _collecting.emplace_back(o);
  auto centre = std::make_shared<std::optional<engine::Vector3>>();
  engine::SceneRef<GHolder> holderRef(holder);
  holder->StartRoutine(
      holder->RoutineCollectObject(_factory, group, [centre](engine::Vector3 c) { *centre = c; }));
  engine::Until collected{[centre, holderRef] { return centre->has_value() || !holderRef; }};
  co_await collected;
  // Collections end in any order: this one's members go, wherever they stand in the list.
  std::erase_if(_collecting, [&group](const engine::SceneRef<GObject>& r) {
    return std::any_of(group.begin(), group.end(), [&r](GObject* o) { return r.Names(o); });
  });
  if (centre->has_value()) {
    if (auto* sound = SoundManager::Instance()) sound->PlayVibrate();
    if (_comboController) _comboController->AddCombo(0, false);
    if (GHolder* h = Holder()) h->SortingHolderObjects();
    if (EffectManager* effects = Effects()) effects->PlayCollectEffect(**centre);
    const int n = _comboController ? _comboController->GetCombo() : 1;
    CalculateStars(n, **centre);
    outcome->Collected = true;
    outcome->Stars = n;
    outcome->HolderItems = std::move(older);
  }
  outcome->Ended = true;
}

engine::Routine GameplayController::ProcessCollectGroup(std::vector<GObject*> group,
                                                        std::vector<int> indexs) {
  ++_collectionsUnderWay;
  engine::SceneRef<GObject> owner;
  for (auto it = _revertDatas.rbegin(); it != _revertDatas.rend(); ++it) {
    GObject* picked = it->SelectItem.Get();
    if (picked && std::find(group.begin(), group.end(), picked) != group.end()) {
      owner = it->SelectItem;
      break;
    }
  }
  auto outcome = std::make_shared<CollectOutcome>();
  StartRoutine(RunCollection(std::move(group), std::move(indexs), owner, outcome));
  engine::Until ended{[outcome] { return outcome->Ended; }};
  co_await ended;
  --_collectionsUnderWay;
  if (outcome->Collected && owner.IsAlive()) {
    for (auto it = _revertDatas.rbegin(); it != _revertDatas.rend(); ++it) {
      if (it->SelectItem != owner) continue;
      it->Stars = outcome->Stars;
      it->HolderItems = std::move(outcome->HolderItems);
      break;
    }
  }
  ProcessCheckComplete();
}

void GameplayController::Update() {
  if (_drop.Pending()) StepDrop();
  ShowEffectsOnlyOverPlay();
  GHolder* holder = Holder();
  // Arrivals collect their own groups and run the check themselves.
  if (!holder || _isOver || Busy()) return;
  if (holder->CanMatchInHolder()) {
    std::vector<GObject*> held = holder->GetHolderObjects();
    std::vector<int> indexs;
    std::vector<GObject*> group = holder->GetCollectableObjects(held.front(), indexs);
    if (!group.empty()) StartRoutine(ProcessCollectGroup(std::move(group), std::move(indexs)));
    return;
  }
  if (!_checkPending) return;
  for (GObject* o : holder->GetHolderObjects())
    if (o->IsAnimation) return;
  _checkPending = false;
  ProcessCheckComplete();
}

void GameplayController::ShowEffectsOnlyOverPlay() {
  EffectManager* effects = Effects();
  engine::Canvas* canvas = effects ? effects->EffectCanvas() : nullptr;
  if (!canvas) return;
  UIManager* manager = UIManager::Instance();
  PlayUI* ui = Screen();
  const bool uncovered = !manager || (ui && manager->IsVisibleOnTop(ui));
  if (canvas->Enabled() != uncovered) canvas->SetEnabled(uncovered);
}

void GameplayController::ProcessCheckComplete() {
  if (_isOver) return;
  GBoard* board = Board();
  GHolder* holder = Holder();
  if (!board || !holder) return;
  // A pick on its way or a collection running may still free slots or award stars; the
  // last of them to end runs this check again.
  if (Busy()) return;
  if (board->ObjectCount() > 0 || _drop.Pending() || !holder->IsEmpty()) {
    PlayUI* ui = Screen();
    if (holder->IsFull()) {
      // A full holder is a loss only once nothing more can free a slot: a held object still
      // moving to its slot may complete a group when it settles.
      const std::vector<GObject*> held = holder->GetHolderObjects();
      const bool moving =
          std::any_of(held.begin(), held.end(), [](const GObject* o) { return o->IsAnimation; });
      if (moving || holder->CanMatchInHolder()) {
        _checkPending = true;
        return;
      }
      GameOver(TypeLose::FullHolder);
    } else if (holder->GetRemainingSlot() <= 1) {
      const std::vector<GObject*> hint = board->GetHintObjects(holder->GetHintObjectID());
      if (!hint.empty() && static_cast<int>(hint.size()) <= holder->GetRemainingSlot() && ui)
        ui->EnableHintBooster(ResourceID::Hint, true);
    } else if (ui) {
      ui->EnableHintBooster(ResourceID::Hint, false);
    }
    return;
  }
  _isOver = true;
  StartRoutine(RoutineWin());
}

engine::Routine GameplayController::RoutineWin() {
  const int bonus = static_cast<int>(std::floor(_currentTimer / C::GameConfig::StarPerSecond));
  PlayUI* ui = Screen();
  if (ui && ui->TextDuration)
    FlyStars(bonus, ui->TextDuration->GetTransform().Position());
  else
    AddStars(bonus);
  // The report counts every star of the attempt, so the counter shows them all first: the
  // last collection's stars may still be flying with the bonus.
  const float limit = Game::EffectManager::StarFlightSeconds +
                      BonusStarStagger * static_cast<float>(_starsInFlight) + 0.1f;
  float waited = 0;
  while (_starsInFlight > 0 && waited < limit) {
    co_await engine::NextFrame();
    waited += engine::Time::DeltaTime();
  }
  if (_starsInFlight > 0) {
    // A flight that never ended (its effect was stopped) lands now.
    _starsInFlight = 0;
    ++_starGeneration;
    ShowStars();
  }
  co_await engine::Seconds(CompleteDelay);
  if (OnLevelCompleted) OnLevelCompleted(_levelData, _stars);
}

engine::Vector3 GameplayController::ToUIWorld(const engine::Vector3& gameplayWorld) const {
  UIManager* manager = UIManager::Instance();
  engine::Camera* ui = manager ? manager->CameraUI() : nullptr;
  if (!_camera) return gameplayWorld;
  engine::Vector3 screen = _camera->WorldToScreenPoint(gameplayWorld);
  screen.z = 0;
  // Without a user-interface camera the effects lie over the screen in pixels.
  return ui ? ui->ScreenToWorldPoint(screen) : screen;
}

void GameplayController::CalculateStars(int stars, const engine::Vector3& centre) {
  FlyStars(stars, ToUIWorld(centre));
}

void GameplayController::GameOver(TypeLose type) {
  // The timed work of play stops; picks and collections already under way finish, so no
  // object is left stranded between the board and the holder.
  StopCountdown();
  if (_routineAutoHint.IsRunning()) StopRoutine(_routineAutoHint);
  if (_routineIntroduce.IsRunning()) StopRoutine(_routineIntroduce);
  _routineAutoHint = {};
  _routineIntroduce = {};
  _services.Events->GameSession().StarCollected = _stars;
  _isOver = true;
  _hasShowReward = false;
  _coinWatchAd = _services.Economy->GetRewardWatchAd();
  _priceRevive = _services.Economy->GetRevivePrice();
  ShowGameOverScreen(type);
}

void GameplayController::ShowGameOverScreen(TypeLose type) {
  UIManager* manager = UIManager::Instance();
  auto* screen = manager ? manager->ShowUIOnTop<GameOverUI>(GameOverUI::Name) : nullptr;
  if (!screen) {
    RestartAfterLoss(type);
    return;
  }
  engine::SceneRef<GameplayController> self(this);
  screen->Setup(
      type, _services.Profile->Coin(), _priceRevive, _coinWatchAd, _services.Ads->GetAdRemaining(),
      [self, type] {
        if (auto* c = self.Get()) c->RestartAfterLoss(type);
      },
      [self](TypeLose t) {
        if (auto* c = self.Get()) c->OnContinue(t);
      },
      [self, type] {
        if (auto* c = self.Get()) c->OnWatchAd(type);
      });
}

void GameplayController::TrackLoss(TypeLose type) {
  _services.Events->TrackGameEnd(LossResult(type));
}

void GameplayController::RestartAfterLoss(TypeLose type) {
  TrackLoss(type);
  engine::SceneRef<GameplayController> self(this);
  if (!_hasShowReward) {
    if (_services.Ads->CanShownInterstitialAd(C::AdsConfig::AdsGameOverCondition)) {
      _services.Ads->ShowInterstitial("intersitial_game_over", [self] {
        if (auto* c = self.Get()) c->LoadLevel(c->_backupLevelData, "game_over");
      });
      return;
    }
    _services.Ads->RequestInterstitial();
  }
  LoadLevel(_backupLevelData, "game_over");
}

void GameplayController::OnContinue(TypeLose type) {
  PlayerProfile& profile = *_services.Profile;
  UIManager* manager = UIManager::Instance();
  if (profile.Coin() < _priceRevive) {
    TrackLoss(type);
    auto* message = manager ? manager->ShowUIOnTop<MessageUI>(MessageUI::Name) : nullptr;
    if (!message) {
      LoadLevel(_backupLevelData, "game_over");
      return;
    }
    message->Setup("Not enough coin!", "OK");
    engine::SceneRef<GameplayController> self(this);
    message->OnClose = [self] {
      if (auto* c = self.Get()) c->LoadLevel(c->_backupLevelData, "game_over");
    };
    return;
  }
  const int before = profile.Coin();
  _services.Events->TrackResourceEvent("decrease", ResourceID::Coin,
                                       "revive_" + LowerCase(ToString(type)), before,
                                       before - _priceRevive);
  profile.SetCoin(before - _priceRevive);
  profile.BoardcastCoinChanged();
  StartRoutine(WaitFor(ResumeDelay, [this] { _isOver = false; }));
  ReviveGame(type);
}

void GameplayController::OnWatchAd(TypeLose type) {
  IAdPlacements& ads = *_services.Ads;
  if (!ads.IsRewardedAdLoaded()) return;
  engine::SceneRef<GameplayController> self(this);
  ads.ShowRewardedAd("rewarded_game_over", [self, type](bool earned) {
    GameplayController* c = self.Get();
    if (!earned || !c) return;
    c->_hasShowReward = true;
    PlayerProfile& profile = *c->_services.Profile;
    const int before = profile.Coin();
    c->_services.Events->TrackResourceEvent("increase", ResourceID::Coin,
                                            "revive_" + LowerCase(ToString(type)) + "_ad", before,
                                            before + c->_coinWatchAd);
    profile.SetCoin(before + c->_coinWatchAd);
    UIManager* manager = UIManager::Instance();
    auto* reward = manager ? manager->ShowUIOnTop<RewardUI>(RewardUI::Name) : nullptr;
    PlayerProfile* p = &profile;
    if (!reward) {
      p->BoardcastCoinChanged();
      return;
    }
    reward->Setup({{ResourceID::Coin, c->_coinWatchAd}}, [p] { p->BoardcastCoinChanged(); });
  });
}

void GameplayController::ReviveGame(TypeLose type) {
  TrackGameSessionData& session = _services.Events->GameSession();
  if (type == TypeLose::TimerUp) {
    ++session.TimeUp;
    AddTime(C::GameConfig::BonusTime);
    StartRoutine(WaitFor(0.5f, [this] {
      _isOver = false;
      if (!_routineTime.IsRunning()) StartCountdown();
    }));
    return;
  }
  ++session.NoMoreMove;
  GHolder* holder = Holder();
  if (!holder) return;
  // The records name picks the throw takes back: none of them can be undone any more.
  _revertDatas.clear();
  AimThrows();
  const std::vector<GObject*> held = holder->GetHolderObjects();
  engine::SceneRef<GameplayController> self(this);
  holder->ThrowAllObjectsOutHolder([self](std::vector<GObject*> thrown) {
    GameplayController* c = self.Get();
    if (!c) return;
    for (GObject* o : thrown) c->ListThrown(o);
    // The countdown a full holder stopped goes on once play is back.
    if (c->_levelData.Duration > 0 && !c->_isOver && !c->_routineTime.IsRunning())
      c->StartCountdown();
  });
  for (GObject* o : held) AwaitListing(o);
}

void GameplayController::OnPauseTouched() {
  // A won attempt moves on to the next level by itself and a lost one shows its own screen:
  // a menu opened now would stay open over the next attempt's running countdown.
  if (_isOver) return;
  PauseGame();
  ShowPauseMenu();
}

void GameplayController::ShowPauseMenu() {
  UIManager* manager = UIManager::Instance();
  auto* pause = manager ? manager->ShowUIOnTop<PauseUI>(PauseUI::Name) : nullptr;
  if (!pause) {
    ResumeGame();
    return;
  }
  engine::SceneRef<GameplayController> self(this);
  auto withAd = [self](std::function<void(GameplayController&)> then) {
    GameplayController* c = self.Get();
    if (!c) return;
    IAdPlacements& ads = *c->_services.Ads;
    if (ads.CanShownInterstitialAd(C::AdsConfig::AdsGameOverCondition)) {
      ads.ShowInterstitial("intersitial_pause", [self, then] {
        if (auto* g = self.Get()) then(*g);
      });
      return;
    }
    ads.RequestInterstitial();
    then(*c);
  };
  pause->Setup(
      [self] {
        if (auto* c = self.Get()) c->ResumeGame();
      },
      [self, withAd] {
        UIManager* m = UIManager::Instance();
        auto* quit = m ? m->ShowUIOnTop<QuitUI>(QuitUI::Name) : nullptr;
        if (!quit) {
          if (auto* c = self.Get()) c->ResumeGame();
          return;
        }
        quit->Setup(
            [withAd] {
              withAd([](GameplayController& c) { c.LoadLevel(c._backupLevelData, "restart"); });
            },
            [self] {
              if (auto* c = self.Get()) c->ResumeGame();
            });
      },
      [withAd] {
        withAd([](GameplayController& c) {
          if (c.OnHome) c.OnHome();
        });
      },
      [self] {
        // The pause screen has just shown the guide: play stays paused until it closes.
        GameplayController* c = self.Get();
        if (!c) return;
        UIManager* m = UIManager::Instance();
        engine::SceneObject* guide = m ? m->GetLoadedUI("TutorialUI") : nullptr;
        if (!guide) {
          c->ResumeGame();
          return;
        }
        c->StartRoutine(c->WaitUntilClosed(guide->Id(), [self] {
          if (auto* g = self.Get()) g->ResumeGame();
        }));
      });
}

engine::Routine GameplayController::RoutineCheckUnlockBooster() {
  float rest = IntroduceDelay;
  while (rest >= 0) {
    if (!_isPause) rest -= engine::Time::DeltaTime();
    co_await engine::NextFrame();
  }
  PlayUI* ui = Screen();
  const ResourceID type = ui ? ui->GetBoosterUnlock() : ResourceID::None;
  if (type == ResourceID::None) co_return;
  PauseGame();
  const uint64_t pause = _pauseCount;
  UIManager* manager = UIManager::Instance();
  auto* unlock = manager ? manager->ShowUIOnTop<UnlockItemUI>(UnlockItemUI::Name) : nullptr;
  if (!unlock) {
    ResumeGame();
    co_return;
  }
  engine::SceneRef<GameplayController> self(this);
  engine::SceneRef<UnlockItemUI> unlockRef(unlock);
  unlock->Setup(type, [self, unlockRef, type, pause] {
    GameplayController* c = self.Get();
    PlayUI* playUI = c ? c->Screen() : nullptr;
    if (!playUI) return;
    engine::Vector3 start = playUI->GetBoosterPosition(type);
    if (UnlockItemUI* screen = unlockRef.Get(); screen && screen->Icon) {
      start = screen->Icon->GetTransform().Position();
      screen->Icon->Object().SetActive(false);
    }
    playUI->PlayIntroduceBooster(type, start, [self, type, pause] {
      GameplayController* g = self.Get();
      if (!g) return;
      // A pause since the introduction began (the menu) is the player's: it holds.
      if (g->_pauseCount == pause) g->ResumeGame();
      g->_services.Economy->SetIntroduceBooster(type);
      if (PlayUI* p = g->Screen()) p->CheckUnlockBooster(type);
    });
  });
}

void GameplayController::SpendBooster(ResourceID type) {
  TrackGameSessionData& session = _services.Events->GameSession();
  if (type == ResourceID::Hint) ++session.HintUsed;
  if (type == ResourceID::Time) ++session.TimeUsed;
  if (type == ResourceID::Undo) ++session.UndoUsed;
  PlayerProfile& profile = *_services.Profile;
  const int stock = profile.GetCountBooster(type);
  _services.Events->TrackResourceEvent("decrease", type, "use_item", stock, stock - 1);
  profile.AddBooster(type, -1);
  profile.BoardcastBoosterChanged(type);
}

void GameplayController::OnBooster(ResourceID type) {
  // Once the attempt is over a booster has nothing left to act on; while play is paused a
  // screen is over it, and what it did would run under that screen.
  if (_isOver || _isPause) return;
  if (_services.Profile->GetCountBooster(type) < 1) {
    PauseGame();
    engine::SceneRef<GameplayController> self(this);
    _services.BoosterOffer->ShowNotEnoughBooster(type, [self] {
      if (auto* c = self.Get()) c->ResumeGame();
    });
    return;
  }
  GBoard* board = Board();
  GHolder* holder = Holder();
  PlayUI* ui = Screen();
  if (!board || !holder || !ui) return;
  switch (type) {
    case ResourceID::Hint:
      UseHint(*board, *holder, *ui);
      break;
    case ResourceID::Time: {
      SpendBooster(type);
      engine::SceneRef<GameplayController> self(this);
      // A clock that lands after the time ran out comes too late: the loss stands, and a
      // revive starts again from its own 60 s.
      auto added = [self] {
        if (auto* c = self.Get(); c && !c->_isOver) c->AddTime(C::GameConfig::BonusTime);
      };
      EffectManager* effects = Effects();
      if (effects && ui->TextDuration)
        effects->PlayBonusTimeEffect(ui->GetBoosterPosition(ResourceID::Time),
                                     ui->TextDuration->GetTransform().Position(), added);
      else
        added();
      break;
    }
    case ResourceID::Undo:
      UseUndo(*holder);
      break;
    default:
      break;
  }
}

void GameplayController::UseHint(GBoard& board, GHolder& holder, PlayUI& ui) {
  const std::vector<GObject*> objects = board.GetHintObjects(holder.GetHintObjectID());
  if (objects.empty() || static_cast<int>(objects.size()) > holder.GetRemainingSlot()) return;
  SpendBooster(ResourceID::Hint);
  ui.EnableTouchBooster(ResourceID::Hint, false);
  std::vector<engine::SceneRef<GObject>> refs(objects.begin(), objects.end());
  engine::SceneRef<GameplayController> self(this);
  auto pick = [self, refs] {
    GameplayController* c = self.Get();
    if (!c) return;
    auto enableHint = [self] {
      if (auto* g = self.Get())
        if (PlayUI* p = g->Screen()) p->EnableTouchBooster(ResourceID::Hint, true);
    };
    // Picked after the lift, each only if it is still in play and there is room: the player
    // may have picked it meanwhile (it may even be collected and pooled by now), or the
    // attempt may be over.
    auto arrived = std::make_shared<size_t>(0);
    auto started = std::make_shared<size_t>(0);
    auto done = std::make_shared<bool>(false);
    GBoard* board = c->Board();
    GHolder* holder = c->Holder();
    for (const auto& ref : refs) {
      GObject* o = ref.Get();
      if (!o || c->_isOver || !board || !holder || !board->Contains(o) || !holder->CanAddObject())
        continue;
      c->StartRoutine(c->ProcessAddObjectToHolder(ref, [arrived, started, done, enableHint] {
        if (++*arrived == *started && *done) enableHint();
      }));
      // The pick takes it at once, or not at all (a tutorial step, a refusing holder).
      if (holder->ItemInHolders().Contains(o)) ++*started;
    }
    *done = true;
    if (*arrived == *started) enableHint();
  };
  if (EffectManager* effects = Effects())
    effects->PlayHintEffect(objects, pick);
  else
    pick();
}

void GameplayController::UseUndo(GHolder& holder) {
  if (_revertDatas.empty()) return;
  // A pick on its way has no record yet and holds a slot a restored object may need, and a
  // collection running has not given its record the group yet: the undo is refused, and
  // nothing is spent.
  if (Busy()) return;
  const RevertData& newest = _revertDatas.back();
  if (newest.HolderItems.empty()) {
    // The picked object may have left the holder since (the group of an earlier undone
    // pick was restored with new objects): nothing can be taken back for it, so the record
    // goes and nothing is spent.
    GObject* obj = newest.SelectItem.Get();
    if (!obj || !holder.ItemInHolders().Contains(obj)) {
      _revertDatas.pop_back();
      return;
    }
  } else if (!_factory || holder.GetRemainingSlot() < static_cast<int>(newest.HolderItems.size())) {
    return;
  }
  RevertData record = std::move(_revertDatas.back());
  _revertDatas.pop_back();
  SpendBooster(ResourceID::Undo);
  AddStars(-record.Stars);
  AimThrows();
  if (record.HolderItems.empty()) {
    GObject* obj = record.SelectItem.Get();
    engine::SceneRef<GameplayController> self(this);
    engine::SceneRef<GObject> ref(obj);
    // Only an object the throw really took out of the holder goes back on the board's list.
    if (!holder.ThrowTargetObjectOutHolder(obj, [self, ref](bool thrown) {
          GameplayController* c = self.Get();
          if (thrown && c) c->ListThrown(ref.Get());
        }))
      return;
    AwaitListing(obj);
    return;
  }
  // The group's older members go back side by side from the first slot they held, and the
  // picked one is thrown from the slot after them. They stood so unless the Hint picked all
  // three at once and the middle one arrived last (slots 4 and 6, say): put back where they
  // were they would leave a gap, and the slot after the last one may not exist.
  const int lastSlot = holder.SlotCount() - 1;
  int next = record.HolderItems.begin()->first;
  for (const auto& [slot, id] : record.HolderItems) {
    engine::Transform* t = _factory->GetObject3D(id);
    auto* obj = t ? t->Object().GetComponent<GObject>() : nullptr;
    if (!obj) {
      if (t) _factory->StoreObject3D(t);
      continue;
    }
    t->SetParent(&Object().GetTransform());
    if (!holder.RevertObject(std::min(next, lastSlot), obj)) {
      // Not taken: back to its pool rather than left alive off the board.
      _factory->StoreObject3D(t);
      continue;
    }
    ++next;
  }
  // The third member of the collected group, thrown from the slot after the others. The
  // group's identifier is its members'.
  engine::Transform* t = _factory->GetObject3D(record.HolderItems.begin()->second);
  GObject* back = t ? t->Object().GetComponent<GObject>() : nullptr;
  if (!back) {
    if (t) _factory->StoreObject3D(t);
    return;
  }
  t->SetParent(&Object().GetTransform());
  holder.ThrowFromSlot(back, std::min(next, lastSlot));
  AwaitListing(back);
  engine::SceneRef<GameplayController> self(this);
  engine::SceneRef<GObject> ref(back);
  StartRoutine(WaitFor(GHolder::ThrowSeconds, [self, ref] {
    if (GameplayController* c = self.Get()) c->ListThrown(ref.Get());
  }));
}

void GameplayController::AimThrows() {
  GBoard* board = Board();
  GHolder* holder = Holder();
  if (!board || !holder) return;
  GHolder::ThrowLanding landing;
  landing.Aim = board->CenterBoard;
  landing.Wall = board->BottomWallBounds();
  landing.Area = board->InnerArea();
  holder->SetThrowLanding(landing);
}

void GameplayController::AwaitListing(GObject* obj) {
  if (!obj) return;
  // Lands under physics like a board object, but a touch passes through it until listed.
  obj->EnableTouch(false);
  _thrownObjects.emplace_back(obj);
}

void GameplayController::ListThrown(GObject* obj) {
  auto it = std::find_if(_thrownObjects.begin(), _thrownObjects.end(),
                         [obj](const auto& ref) { return obj && ref.Names(obj); });
  if (it == _thrownObjects.end()) return;
  _thrownObjects.erase(it);
  if (GBoard* board = Board()) board->AddObject(obj);
}

std::vector<GObject*> GameplayController::ThrownObjects() const {
  std::vector<GObject*> out;
  for (const auto& ref : _thrownObjects)
    if (GObject* obj = ref.Get()) out.push_back(obj);
  return out;
}

std::vector<GObject*> GameplayController::CollectingObjects() const {
  std::vector<GObject*> out;
  for (const auto& ref : _collecting)
    if (GObject* obj = ref.Get(); obj && obj->Object().ActiveInHierarchy()) out.push_back(obj);
  return out;
}

GameplayController::Place GameplayController::PlaceOf(const GObject* obj) const {
  if (!obj) return Place::Elsewhere;
  if (GBoard* board = Board(); board && board->Contains(obj)) return Place::Board;
  if (GHolder* holder = Holder(); holder && holder->ItemInHolders().Contains(obj))
    return obj->IsAnimation ? Place::FlyingToHolder : Place::Holder;
  auto names = [obj](const engine::SceneRef<GObject>& ref) { return ref.Names(obj); };
  if (std::any_of(_thrownObjects.begin(), _thrownObjects.end(), names)) return Place::Thrown;
  if (obj->Object().ActiveInHierarchy() &&
      std::any_of(_collecting.begin(), _collecting.end(), names))
    return Place::Collecting;
  return Place::Elsewhere;
}

void GameplayController::SetAdBorderPosition(float offsetY) {
  PlayUI* ui = Screen();
  if (!ui) return;
  ui->SetAdBorderPosition(offsetY);
  const PlayAreaAnchors anchors = Anchors();
  if (GHolder* holder = Holder()) holder->UpdatePosition(anchors.BlockHolder);
  if (GBoard* board = Board()) board->UpdatePositon(anchors);
}

void GameplayController::Exit() {
  StopAllRoutines();
  _pendingResumes.clear();
  ReleaseGame();
  if (EffectManager* effects = Effects()) effects->StopAllEffects();
  // The combo counter drives the play screen's widget: it goes before the screen.
  _comboController.reset();
  if (PlayUI* ui = Screen())
    if (UIManager* manager = UIManager::Instance()) manager->ReleaseUI(ui, true);
  _playUI = nullptr;
  if (GBoard* board = Board()) GetWorld().Destroy(&board->Object());
  _board = nullptr;
  _playerController = nullptr;
}

void GameplayController::HideHighlightObjects() {
  if (EffectManager* effects = Effects()) effects->HideHighlightSelect();
}

void GameplayController::HighlightObjectIndex(int index) {
  EffectManager* effects = Effects();
  if (!_tutorialStep || !effects) return;
  const std::vector<GObject*> objects = _tutorialStep->TutorialObjects();
  if (index < 0 || static_cast<size_t>(index) >= objects.size()) return;
  GObject* obj = objects[static_cast<size_t>(index)];
  if (!obj) return;
  effects->HighlightObjectOnBoard(ToUIWorld(obj->GetTransform().Position()));
}

void GameplayController::RunRoutine(engine::Routine routine) {
  StartRoutine(std::move(routine));
}

void GameplayController::FinishTutorial() {
  _services.Events->TrackTutorialComplete();
  HideHighlightObjects();
  // Called by the tutorial as its last act: it may go now.
  _tutorialStep.reset();
}

}  // namespace Game
