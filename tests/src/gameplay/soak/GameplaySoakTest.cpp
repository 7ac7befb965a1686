// A seeded soak of play: attempt after attempt at shipped and generated levels, driven like a
// player through injected touches (picks, boosters, the pause menu, the game-over screen's
// revives) with scripted ads, and with level loads at random moments. After every frame it
// checks that every board object is in exactly one place (SoakPlaces), that an attempt has
// three objects per board entry, that the board's objects at rest lie inside the walls, and
// that the countdown and the stocks never go below zero.
//
// VELMOTH_SOAK_SEED=<n> runs one seed, VELMOTH_SOAK_SEEDS=<count> (from VELMOTH_SOAK_FIRST_SEED,
// default 1) several, VELMOTH_SOAK_ATTEMPTS=<n> sets the attempts per seed. A failure names
// its seed, attempt and frame and prints the attempt's actions; the same seed and attempt
// count replay it on the same build (VELMOTH_SOAK_TRACE=1 adds every change of the holder to
// the log). VELMOTH_SOAK_SCOPE chooses what reaches the faults known to be open
// (SoakSettings.h).

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include "engine/canvas/RectTransform.h"
#include "engine/core/Random.h"
#include "engine/physics/RigidBody.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "src/core/ResourceID.h"
#include "src/flow/rules/EconomyRules.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/GHolder.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/GameplayController.h"
#include "src/levels/AssetLevelList.h"
#include "src/levels/LevelData.h"
#include "src/levels/LevelManager.h"
#include "src/levels/PrefsLevelSource.h"
#include "src/ui/UIController.h"
#include "src/ui/UIManager.h"
#include "tests/src/gameplay/controller/GameplayControllerFixture.h"
#include "tests/src/gameplay/soak/ObjectLedger.h"
#include "tests/src/gameplay/soak/SoakPlaces.h"
#include "tests/src/gameplay/soak/SoakSettings.h"

namespace gameplay_test {
namespace {

using engine::Vector2;
using engine::Vector3;
using Game::GObject;
using Game::ResourceID;
using Velmoth::Common::UI::UIController;
using Velmoth::Common::UI::UIManager;

// Frames an object may stay in a place between two others before it counts as stranded:
// a collection takes 0.45 s and a throw 0.5 s (27 and 30 frames); a flight to a slot moves
// one world unit per frame across a board a few dozen units long.
constexpr int CollectingFrames = 45;
constexpr int ThrownFrames = 45;
constexpr int FlyingFrames = 180;
// An attempt that neither ends nor is left by then is left for another level.
constexpr int AttemptFrameLimit = 60 * 45;
// Frames from a hint to the end of its lift (0.5 s), and a margin for its picks' start.
constexpr long HintLiftFrames = 45;
// Frames between two looks at the board's objects at rest.
constexpr int WallCheckInterval = 6;
// Screens that cover play, the topmost first.
constexpr const char* ModalScreens[] = {"RewardUI", "MessageUI",    "QuitUI",    "TutorialUI",
                                        "PauseUI",  "UnlockItemUI", "GameOverUI"};

// Totals over every seed of this run, printed once at the end.
struct SoakTotals {
  int seeds = 0;
  long attempts = 0;
  long frames = 0;
  long shippedLevels = 0;
  long generatedLevels = 0;
  std::set<int> levelIndexes;
  std::map<std::string, long> actions;
  std::map<std::string, long> outcomes;
  std::vector<std::string> failures;
};

SoakTotals& Totals() {
  static SoakTotals totals;
  return totals;
}

// Prints the totals at the end of the run and, with VELMOTH_SOAK_SUMMARY=<file>, writes them
// there as lines of "count<TAB>section<TAB>name" that scripts/run-soak.sh adds up over the
// programs of one run.
class SoakSummary : public ::testing::Environment {
 public:
  void TearDown() override {
    const SoakTotals& t = Totals();
    if (t.seeds == 0) return;
    std::string out = fmt::format(
        "\n=== play soak: {} seeds, {} attempts, {} frames ({:.0f} s of play), scope: {}\n",
        t.seeds, t.attempts, t.frames, static_cast<double>(t.frames) / 60.0,
        SoakSettings::Get().scope.Describe());
    out += fmt::format("levels: {} shipped, {} generated, {} distinct numbers\n", t.shippedLevels,
                       t.generatedLevels, t.levelIndexes.size());
    out += "actions:";
    for (const auto& [kind, n] : t.actions) out += fmt::format(" {} {},", kind, n);
    out += "\noutcomes:";
    for (const auto& [kind, n] : t.outcomes) out += fmt::format(" {} {},", kind, n);
    out += fmt::format("\nfailures: {}\n", t.failures.size());
    for (const std::string& f : t.failures) out += "  " + f + "\n";
    fmt::print("{}", out);
    std::fflush(stdout);
    if (const char* path = std::getenv("VELMOTH_SOAK_SUMMARY"); path && *path) WriteLines(path);
  }

 private:
  static void WriteLines(const char* path) {
    const SoakTotals& t = Totals();
    std::FILE* f = std::fopen(path, "w");
    if (!f) return;
    auto line = [f](long n, const char* section, const std::string& name) {
      fmt::print(f, "{}\t{}\t{}\n", n, section, name);
    };
    line(t.seeds, "run", "seeds");
    line(t.attempts, "run", "attempts");
    line(t.frames, "run", "frames");
    line(t.shippedLevels, "run", "shipped levels");
    line(t.generatedLevels, "run", "generated levels");
    for (int n : t.levelIndexes) line(1, "level", std::to_string(n));
    for (const auto& [kind, n] : t.actions) line(n, "action", kind);
    for (const auto& [kind, n] : t.outcomes) line(n, "outcome", kind);
    for (const std::string& failure : t.failures) line(1, "failure", failure);
    std::fclose(f);
  }
};

[[maybe_unused]] ::testing::Environment* const kSummary =
    ::testing::AddGlobalTestEnvironment(new SoakSummary);

bool AllObjects(std::string_view /*id*/) {
  return true;
}

// What a crash prints (a sanitizer's report, a fatal signal): set by the running soak.
std::function<void()>& CrashReport() {
  static std::function<void()> report;
  return report;
}
void PrintCrashReport() {
  if (CrashReport()) CrashReport()();
}
[[maybe_unused]] void OnFatalSignal(int signal) {
  PrintCrashReport();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}
void InstallCrashReport() {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer reports the fault itself, then calls this before it exits.
  __sanitizer_set_death_callback(&PrintCrashReport);
#else
  std::signal(SIGSEGV, &OnFatalSignal);
  std::signal(SIGABRT, &OnFatalSignal);
#endif
}

class GameplaySoakTest : public GameplayControllerTest,
                         public ::testing::WithParamInterface<uint32_t> {
 protected:
  GameplaySoakTest() : GameplayControllerTest(AllObjects), ledger(factory) {}

  void SetUp() override {
    GameplayControllerTest::SetUp();
    if (HasFatalFailure()) return;
    seed = GetParam();
    settings = &SoakSettings::Get();
    engine::Random::Seed(seed);
    rng.seed(seed);
    controller->SetGFactory(&ledger);
    ledger.onStore = [this](const ObjectLedger::Entry& e) { OnStored(e); };
    events.onGameStart = [this](int index, std::string_view source) {
      OnAttemptStart(index, source);
    };
    controller->OnLevelCompleted = [this](const Game::LevelData& done, int stars) {
      ++Totals().outcomes["won"];
      Log(fmt::format("level {} won with {} stars", done.Index, stars));
      Schedule("next_level", Int(10, 90));
    };
    controller->OnHome = [this] {
      ++Totals().outcomes["home"];
      Log("home");
      Schedule("home", Int(10, 60));
    };
    auto root = engine::Resources::Root();
    ASSERT_TRUE(root) << root.ErrorMessage();
    auto list = Game::AssetLevelList::LoadFolder(*root / "Levels");
    ASSERT_TRUE(list) << list.ErrorMessage();
    levels = std::move(list).Value();
    source = std::make_unique<Game::PrefsLevelSource>(levels, *rig.prefs);
    levelManager = std::make_unique<Game::LevelManager>(*source, catalogue, *rig.prefs);
    ASSERT_TRUE(levelManager->LoadGeneration().Ok());
    InstallCrashReport();
    CrashReport() = [this] { fmt::print(stderr, "{}", Report("play soak crashed", "")); };
  }
  void TearDown() override {
    CrashReport() = nullptr;
    // The ledger goes before the fixture's own tear-down: play ends here, and collections
    // still shrinking give their objects back while it is there.
    if (controller->Screen()) controller->Exit();
    RunFrames(60);
    controller->SetGFactory(&factory);
    levelManager.reset();
    GameplayControllerTest::TearDown();
  }

  // ---- the run

  void Run() {
    ++Totals().seeds;
    LoadNew("home");
    while (!failed && attempt <= settings->attempts) Tick();
  }

  // One frame: lifts a finger that is down, or does at most one new thing; then checks.
  void Tick() {
    if (finger) {
      if (finger->slideTo) {
        input.Move(*finger->slideTo);
        finger->at = *finger->slideTo;
        finger->slideTo.reset();
      } else if (finger->keep && !finger->keep()) {
        // What the touch was for is no longer within the scope: the finger slips off.
        input.Cancel();
        Log("  the touch is taken back");
        finger.reset();
      } else {
        input.Up(finger->at);
        finger.reset();
      }
    } else {
      Act();
    }
    Step();
  }

  void Step() {
    RunFrame();
    ++frame;
    ++attemptFrames;
    ++Totals().frames;
    Tally();
    Check();
    // VELMOTH_SOAK_TRACE=1: every change of the holder goes into the log too, for a replay.
    if (settings->trace) {
      std::string holder = HolderText();
      if (holder != lastHolderText) Log("  " + holder);
      lastHolderText = std::move(holder);
    }
  }

  void Act() {
    // Whatever may load a level waits while the scope leaves out loads during throws.
    const bool mayLoad = LoadAllowedNow();
    if (scheduled && frame >= scheduled->at && mayLoad) {
      const std::string why = scheduled->source;
      scheduled.reset();
      if (why == "next_level")
        LoadNext();
      else
        LoadNew(why);
      return;
    }
    if (attemptFrames > AttemptFrameLimit && !scheduled && !TopScreen() && mayLoad) {
      Count("load after a long attempt");
      LoadNew("home");
      return;
    }
    if (ads.HeldCount() > 0 && Chance(1.0 / 60) && mayLoad) {
      Count("ad closes");
      Log("the ad on screen closes");
      ads.FinishAds();
      return;
    }
    if (offer.HeldCount() > 0 && Chance(1.0 / 60)) {
      Count("offer closes");
      Log("the booster offer closes");
      offer.Finish();
      return;
    }
    if (const char* screen = TopScreen()) {
      // The game-over screen shows its offer a second after the first touch: a player
      // mostly waits for it, where a second touch would close the screen.
      if (Chance(1.0 / 12) && mayLoad && frame >= screenWaitUntil)
        TapScreenButton(screen);
      else if (Chance(1.0 / 80))
        Pick("pick under a screen");
      return;
    }
    // Loads while things are under way: objects flying, collected or thrown.
    if (BusyMoment() && Chance(1.0 / 150) && mayLoad) {
      RandomLoad("load while busy");
      return;
    }
    const double r = Real();
    double edge = 0;
    auto within = [&](double p) {
      edge += p;
      return r < edge;
    };
    if (within(0.10))
      Pick("pick");
    else if (within(0.006))
      TapPoint();
    else if (within(0.004))
      Slide();
    else if (within(0.006))
      Booster(ResourceID::Hint);
    else if (within(0.004))
      Booster(ResourceID::Time);
    else if (within(0.01))
      Booster(ResourceID::Undo);
    else if (within(0.003))
      TapPlayButton("TopBar/BtnPause", "pause");
    else if (within(0.002))
      WindCountdown();
    else if (within(0.0015) && mayLoad)
      RandomLoad("load");
  }

  // ---- levels and attempts

  void LoadNew(const std::string& why) {
    Game::LevelData level = ChooseLevel();
    PrepareAttempt(level.Index);
    Count("load " + why);
    Log(fmt::format("LoadLevel(level {}, {})", level.Index, why));
    controller->LoadLevel(level, why);
  }
  void LoadNext() {
    const int next = controller->CurrentLevelData().Index + 1;
    Game::LevelData level = LevelAt(next);
    PrepareAttempt(level.Index);
    Count("load next_level");
    Log(fmt::format("LoadLevel(level {}, next_level)", level.Index));
    controller->LoadLevel(level, "next_level");
  }
  // A load in the middle of play, as the pause menu's restart makes one: play pauses first.
  void RandomLoad(const char* what) {
    const double r = Real();
    Count(what);
    if (!controller->IsOver()) controller->PauseGame();
    if (r < 0.5) {
      Log(fmt::format("{}: LoadLevel(backup of level {}, restart)", what,
                      controller->BackupLevelData().Index));
      controller->LoadLevel(controller->BackupLevelData(), "restart");
    } else if (r < 0.8) {
      LoadNew("home");
    } else {
      LoadNext();
    }
  }
  void Schedule(const std::string& why, int frames) {
    if (!scheduled) scheduled = Scheduled{why, frame + frames};
  }

  Game::LevelData ChooseLevel() {
    const int shipped = levels.Count();
    if (Chance(0.55)) return LevelAt(Int(0, shipped - 1));
    return LevelAt(shipped + Int(0, 400));
  }
  // Level number `n` as the game flow takes it from the catalogue: hand-made below the
  // list's length, else generated one ahead from the level before.
  Game::LevelData LevelAt(int n) {
    const int shipped = levels.Count();
    if (n >= shipped) {
      source->SetCurrentLevel(n - 1);
      levelManager->NextLevel();
      ++Totals().generatedLevels;
    } else {
      source->SetCurrentLevel(n);
      ++Totals().shippedLevels;
    }
    auto level = levelManager->GetLevel(n);
    EXPECT_TRUE(level) << level.ErrorMessage();
    Totals().levelIndexes.insert(n);
    return level ? *level : Game::LevelData{};
  }

  // A fresh hand of coins, boosters, ads and offers for the next attempt.
  void PrepareAttempt(int index) {
    const int price = rig.economy->GetRevivePrice();
    const int coins[] = {0, price - 1, price, 3 * price, 10000};
    rig.profile->SetCoin(std::max(0, coins[Int(0, 4)]));
    for (auto type : {ResourceID::Hint, ResourceID::Time, ResourceID::Undo})
      rig.profile->SetCountBooster(type, Int(0, 3));
    ads.level = index;
    ads.interstitialLoaded = Chance(0.5);
    ads.pacingAllows = Chance(0.5);
    ads.holdCallbacks = Chance(0.2);
    ads.remainingAd = Int(0, 5);
    RollRewardedAd();
    offer.choice = Chance(0.5) ? testing_support::ScriptedBoosterOffer::Choice::BuysOne
                               : testing_support::ScriptedBoosterOffer::Choice::Closes;
    offer.holdCallbacks = Chance(0.2);
  }
  void RollRewardedAd() {
    using Rewarded = testing_support::ScriptedAdPlacements::Rewarded;
    ads.rewardedLoaded = Chance(0.85);
    const double r = Real();
    ads.rewarded = r < 0.5 ? Rewarded::Pays : r < 0.75 ? Rewarded::Skipped : Rewarded::FailsToShow;
  }

  // The load step of an attempt has begun (TrackGameStart).
  void OnAttemptStart(int index, std::string_view why) {
    ++attempt;
    ledger.attempt = attempt;
    attemptFrames = 0;
    inPlay = true;
    justStarted = true;
    if (attempt <= settings->attempts) ++Totals().attempts;
    previousLog = std::move(log);
    log.clear();
    Log(fmt::format("load step of level {} ({})", index, why));
  }

  // An object went back to the factory while it was out: a release of the board and the
  // holder (a level load) ends the attempt's play, so its counts no longer hold.
  void OnStored(const ObjectLedger::Entry& e) {
    auto it = since.find(e.Object.Get() ? e.Object->Object().Id() : 0);
    if (it == since.end()) return;
    const Place p = it->second.place;
    if (p == Place::Board || p == Place::Holder || p == Place::Flying) inPlay = false;
  }

  // ---- actions

  void Count(const std::string& kind) { ++Totals().actions[kind]; }
  void Log(const std::string& line) {
    log.push_back(fmt::format("f{} (+{}) {}", frame, attemptFrames, line));
  }

  // Touches a board object where it shows, as a player picks it. Objects of the group the
  // holder collects are favoured, so that attempts also collect and win.
  void Pick(const char* kind) {
    Game::GBoard* board = controller->Board();
    Game::GHolder* holder = controller->Holder();
    if (!board || !holder) return;
    std::vector<GObject*> candidates = board->Objects();
    std::vector<GObject*> thrownNow;
    for (const PlacedObject& p : lastPlaces)
      if (p.Places.size() == 1 && p.Places[0] == Place::Thrown && p.Object)
        thrownNow.push_back(p.Object);
    if (settings->scope.tapThrown && !thrownNow.empty() && Chance(0.5)) candidates = thrownNow;
    if (!settings->scope.tapLiftedHint)
      std::erase_if(candidates, [&](GObject* o) { return HintLifting(o); });
    if (candidates.empty()) return;
    std::vector<GObject*> wanted;
    if (Chance(0.8)) {
      std::set<std::string> held;
      for (GObject* o : holder->GetHolderObjects()) held.insert(o->ID);
      for (GObject* o : candidates)
        if (held.count(o->ID)) wanted.push_back(o);
    }
    const std::vector<GObject*>& from = wanted.empty() ? candidates : wanted;
    for (int tries = 0; tries < 4; ++tries) {
      GObject* o = from[static_cast<size_t>(Int(0, static_cast<int>(from.size()) - 1))];
      std::optional<Vector2> p = VisiblePoint(o);
      if (!p) continue;
      if (!settings->scope.tapThrown && !thrownNow.empty() && UnderFinger(*p, thrownNow)) continue;
      if (OnPlayButton(*p)) continue;
      Count(kind);
      Log(fmt::format(
          "{} {} #{} at ({:.0f}, {:.0f}){}", kind, o->ID, o->Object().Id(), p->x, p->y,
          std::count(thrownNow.begin(), thrownNow.end(), o) ? " (thrown, unlisted)" : ""));
      Down(*p);
      return;
    }
  }
  bool UnderFinger(const Vector2& p, const std::vector<GObject*>& objects) const {
    GObject* under = controller->Player()->ObjectUnder(p);
    return std::find(objects.begin(), objects.end(), under) != objects.end();
  }

  // A touch anywhere on the screen.
  void TapPoint() {
    const Vector2 p{static_cast<float>(Int(0, 1079)), static_cast<float>(Int(0, 1919))};
    if (!TouchAllowedAt(p)) return;
    Count("tap anywhere");
    Log(fmt::format("tap at ({:.0f}, {:.0f})", p.x, p.y));
    Down(p);
  }
  // A finger that goes down on one point and is lifted on another.
  void Slide() {
    const Vector2 a{static_cast<float>(Int(0, 1079)), static_cast<float>(Int(200, 1700))};
    const Vector2 b{static_cast<float>(Int(0, 1079)), static_cast<float>(Int(200, 1700))};
    if (!TouchAllowedAt(a) || !TouchAllowedAt(b)) return;
    Count("slide");
    Log(fmt::format("slide ({:.0f}, {:.0f}) to ({:.0f}, {:.0f})", a.x, a.y, b.x, b.y));
    Down(a);
    finger->slideTo = b;
  }
  // Whether the scope lets a touch land on whatever is under `p` now.
  bool TouchAllowedAt(const Vector2& p) {
    if (OnPlayButton(p)) return false;
    GObject* under = controller->Player()->ObjectUnder(p);
    if (!under) return true;
    if (!settings->scope.tapLiftedHint && HintLifting(under)) return false;
    if (!settings->scope.tapThrown && !controller->Board()->Contains(under)) return false;
    return true;
  }

  // Lets the countdown run down to its last seconds at once, as a player who waits would,
  // so that attempts also run out of time.
  void WindCountdown() {
    if (!controller->CountdownRunning() || controller->IsOver() || controller->IsPause()) return;
    const float left = static_cast<float>(0.05 + 3.0 * Real());
    if (controller->CurrentTimer() <= left) return;
    Count("wait for the countdown");
    Log(fmt::format("the countdown runs down from {:.1f} s to {:.2f} s", controller->CurrentTimer(),
                    left));
    controller->AddTime(left - controller->CurrentTimer());
  }

  // Whether `p` lies on a button of the play screen, where a touch meant for an object
  // (one lying outside the bottom wall shows under the footer) also uses a booster, past
  // the checks Booster makes before it touches one.
  bool OnPlayButton(const Vector2& p) const {
    const SoakScope& scope = settings->scope;
    if (scope.tapLiftedHint && scope.undoStaleRecord && scope.undoWrongGroup &&
        scope.undoWithoutRoom)
      return false;
    UIManager* manager = UIManager::Instance();
    engine::SceneObject* root = manager ? manager->GetLoadedUI("PlayUI") : nullptr;
    if (!root) return false;
    for (const char* path : {"Footer/Boosters/BtnHint", "Footer/Boosters/BtnTime",
                             "Footer/Boosters/BtnUndo", "TopBar/BtnPause"}) {
      engine::Transform* t = root->GetTransform().Find(path);
      auto* rect = t ? t->Object().GetComponent<engine::RectTransform>() : nullptr;
      if (!rect) continue;
      const engine::ScreenRect r = manager->GetScreenRect(rect);
      if (p.x >= r.X && p.x <= r.X + r.Width && p.y >= r.Y && p.y <= r.Y + r.Height) return true;
    }
    return false;
  }

  void Booster(ResourceID type) {
    const char* path = type == ResourceID::Hint   ? "Footer/Boosters/BtnHint"
                       : type == ResourceID::Time ? "Footer/Boosters/BtnTime"
                                                  : "Footer/Boosters/BtnUndo";
    if (type == ResourceID::Undo && !UndoAllowedNow()) return;
    if (type == ResourceID::Hint) {
      // The objects the hint lifts, as it will choose them.
      Game::GHolder* holder = controller->Holder();
      for (GObject* o : controller->Board()->GetHintObjects(holder->GetHintObjectID()))
        hintLifted[o] = frame + HintLiftFrames;
    }
    TapPlayButton(path, fmt::format("booster {}", Game::ToString(type)));
    if (!finger) return;
    Log("  " + HolderText());
    // The undo acts when the finger is lifted, on the newest record then.
    if (type == ResourceID::Undo)
      finger->keep = [this] { return UndoAllowedNow() && PickAllowedNow(); };
  }
  // The holder's slots, the picks under way and the newest undo record, for the log.
  std::string HolderText() const {
    std::string out = "holder [";
    const auto& slots = controller->Holder()->ItemInHolders();
    for (int k = 0; k < slots.Count(); ++k) {
      GObject* o = slots.At(k);
      out += (k ? " " : "") +
             (o ? fmt::format("{}#{}{}", o->ID, o->Object().Id(), o->IsAnimation ? "~" : "")
                : std::string("-"));
    }
    out += fmt::format("], picks under way {}", controller->PicksUnderWay());
    const auto& records = controller->RevertDatas();
    if (!records.empty()) {
      const Game::RevertData& top = records.back();
      GObject* picked = top.SelectItem.Get();
      out += fmt::format(", newest record: {} #{}", picked ? picked->ID : "(gone)",
                         picked ? picked->Object().Id() : 0);
      for (const auto& [slot, id] : top.HolderItems) out += fmt::format(" {}:{}", slot, id);
    }
    return out;
  }
  // Undos the scope leaves out while their faults are open.
  bool UndoAllowedNow() const {
    const SoakScope& scope = settings->scope;
    const auto& records = controller->RevertDatas();
    if (records.empty()) return true;
    // A pick under way pushes its record when it is done, maybe in the very frame of the undo.
    if ((!scope.undoWrongGroup || !scope.undoWithoutRoom) && controller->PicksUnderWay() > 0)
      return false;
    const Game::RevertData& top = records.back();
    if (!scope.undoStaleRecord && top.HolderItems.empty() &&
        controller->Holder()->ItemInHolders().IndexOf(top.SelectItem.Get()) < 0)
      return false;
    if (!scope.undoWrongGroup && !top.HolderItems.empty()) {
      GObject* picked = top.SelectItem.Get();
      for (const auto& [slot, id] : top.HolderItems)
        if (!picked || id != picked->ID) return false;
    }
    if (!scope.undoWithoutRoom &&
        static_cast<int>(top.HolderItems.size()) > controller->Holder()->GetRemainingSlot())
      return false;
    return true;
  }
  // Whether a level may be loaded now: always, unless the scope leaves out loads while
  // objects thrown out of the holder wait to be listed.
  bool HintLifting(GObject* o) const {
    auto it = hintLifted.find(o);
    return it != hintLifted.end() && frame < it->second;
  }
  bool LoadAllowedNow() const {
    if (settings->scope.loadDuringThrow) return true;
    for (const PlacedObject& p : lastPlaces)
      if (!p.Places.empty() && p.Places[0] == Place::Thrown) return false;
    return true;
  }

  void TapPlayButton(const char* path, const std::string& kind) {
    std::optional<Vector2> at = ButtonPoint("PlayUI", path);
    if (!at) return;
    // An object lying outside the bottom wall shows under the footer: a touch there would
    // pick it as well, past the checks of the scope.
    if (OnPlayButton(*at) && controller->Player()->ObjectUnder(*at)) return;
    Count(kind);
    Log(fmt::format("{} ({})", kind, path));
    Down(*at);
  }

  // The topmost screen over play now, or null.
  const char* TopScreen() const {
    for (const char* name : ModalScreens)
      if (Shown<UIController>(name)) return name;
    return nullptr;
  }
  // Touches one of the shown buttons of `screen`, the revive's more often than the others.
  void TapScreenButton(const char* screen) {
    UIManager* manager = UIManager::Instance();
    engine::SceneObject* root = manager ? manager->GetLoadedUI(screen) : nullptr;
    if (!root) return;
    std::vector<std::pair<std::string, int>> buttons;
    CollectButtons(root->GetTransform(), "", buttons);
    if (buttons.empty()) return;
    int total = 0;
    for (const auto& b : buttons) total += b.second;
    int pick = Int(0, total - 1);
    std::string path;
    for (const auto& [p, w] : buttons) {
      if (pick < w) {
        path = p;
        break;
      }
      pick -= w;
    }
    std::optional<Vector2> at = ButtonPoint(screen, path);
    if (!at) return;
    if (path.ends_with("BtnWatchAd")) RollRewardedAd();
    if (path.ends_with("BtnContinue") && Chance(0.7)) {
      const int price = rig.economy->GetRevivePrice();
      if (rig.profile->Coin() < price) rig.profile->SetCoin(price + Int(0, 2 * price));
    }
    if (std::string_view(screen) == "GameOverUI" && Chance(0.75))
      screenWaitUntil = frame + static_cast<long>(60 * Game::GameOverUI::StepInterval) + 15;
    const std::string kind = fmt::format("{} {}", screen, path.substr(path.rfind('/') + 1));
    Count(kind);
    Log(fmt::format("tap {} / {}", screen, path));
    if (path.ends_with("BtnContinue") || path.ends_with("BtnWatchAd"))
      Log(fmt::format("  coins {}, price {}, rewarded ad loaded {} pays {}", rig.profile->Coin(),
                      rig.economy->GetRevivePrice(), ads.rewardedLoaded,
                      ads.rewarded == testing_support::ScriptedAdPlacements::Rewarded::Pays));
    Down(*at);
  }
  static int Weight(std::string_view name) {
    if (name == "BtnContinue") return 4;
    if (name == "BtnWatchAd") return 3;
    if (name == "BtnResume") return 4;
    if (name == "BtnRestart") return 2;
    return 1;
  }
  static void CollectButtons(const engine::Transform& t, const std::string& path,
                             std::vector<std::pair<std::string, int>>& out) {
    for (engine::Transform* child : t.Children()) {
      if (!child->Object().ActiveInHierarchy()) continue;
      const std::string& name = child->Object().Name();
      const std::string p = path.empty() ? name : path + "/" + name;
      if (name.rfind("Btn", 0) == 0) out.emplace_back(p, Weight(name));
      CollectButtons(*child, p, out);
    }
  }
  // A point inside the button at `path` of the screen `screen`, or none when it is not there.
  std::optional<Vector2> ButtonPoint(const char* screen, const std::string& path) {
    UIManager* manager = UIManager::Instance();
    engine::SceneObject* root = manager ? manager->GetLoadedUI(screen) : nullptr;
    if (!root || !root->ActiveInHierarchy()) return std::nullopt;
    engine::Transform* t = root->GetTransform().Find(path);
    if (!t || !t->Object().ActiveInHierarchy()) return std::nullopt;
    auto* rect = t->Object().GetComponent<engine::RectTransform>();
    if (!rect) return std::nullopt;
    engine::ScreenRect r = manager->GetScreenRect(rect);
    if (r.Width <= 0 || r.Height <= 0) return std::nullopt;
    return Vector2{r.X + r.Width * static_cast<float>(0.3 + 0.4 * Real()),
                   r.Y + r.Height * static_cast<float>(0.3 + 0.4 * Real())};
  }

  void Down(const Vector2& p) {
    input.Down(p);
    finger = Finger{p, std::nullopt, [this] { return PickAllowedNow(); }};
  }
  // Whether the scope lets the object the finger has highlighted be picked when it is
  // lifted: objects move, and the one under the finger may have changed since it went down.
  bool PickAllowedNow() const {
    GObject* selected = controller->Player()->SelectedItem();
    if (!selected) return true;
    if (!settings->scope.tapThrown && !controller->Board()->Contains(selected)) return false;
    if (!settings->scope.tapLiftedHint && HintLifting(selected)) return false;
    return true;
  }

  // Whether objects are under way: flying to a slot, being collected or thrown.
  bool BusyMoment() const {
    for (const PlacedObject& p : lastPlaces)
      if (p.Places.size() == 1 && p.Places[0] != Place::Pool && p.Places[0] != Place::Board &&
          p.Places[0] != Place::Holder)
        return true;
    return false;
  }

  // ---- what the events tell

  void Tally() {
    for (; eventsSeen < events.calls.size(); ++eventsSeen) {
      const std::string& call = events.calls[eventsSeen];
      if (call.rfind("TrackGameEnd(", 0) == 0) {
        ++Totals().outcomes[call];
        Log(call);
      } else if (call.find("revive_") != std::string::npos) {
        const bool full = call.find("revive_fullholder") != std::string::npos;
        const bool ad = call.find("_ad,") != std::string::npos;
        ++Totals().outcomes[fmt::format("{} {}", ad ? "coins from an ad" : "revive",
                                        full ? "full holder" : "time up")];
        Log(call);
      } else if (call.find("use_item") != std::string::npos) {
        Log(call);
        // A spent undo takes back a pick: a collection's group comes back, or the picked
        // object leaves the holder. One spent on an object no longer held changes nothing.
        if (call.find("Undo") != std::string::npos && topRecord.any && !topRecord.collected &&
            !topRecord.held)
          Fail("an Undo is spent on a pick whose object is no longer in the holder",
               topRecord.what);
        // The hint lifts its objects for a while before it picks them: whatever it
        // highlighted is left alone meanwhile.
        if (call.find("Hint") != std::string::npos)
          for (GObject* o : controller->Board()->Objects())
            if (o->IsHighlighted()) hintLifted[o] = frame + HintLiftFrames;
      }
    }
    if (events.calls.size() > 4096) {
      events.calls.clear();
      eventsSeen = 0;
    }
    ads.calls.clear();
    offer.calls.clear();
  }

  // ---- the checks

  void Check() {
    SoakPlaces places(*controller, ledger);
    for (GObject* o : places.Strangers(ledger))
      Fail("an object the factory never handed out is in play", Describe(o));
    std::map<std::string, int> live;
    for (const PlacedObject& p : places.Objects()) {
      CheckPlace(p);
      if (failed) return;
      if (!p.Entry->Pooled && p.Entry->Attempt == attempt) ++live[p.Entry->ID];
    }
    // The level's objects pour onto the board over the first frames of the attempt: until
    // the last has come, an identifier may have fewer than its three a board entry.
    const bool dropping = controller->PendingDrops() > 0;
    if (inPlay) CheckCounts(live, dropping);
    if (failed) return;
    // A body at rest stays so for many frames: a few looks a second find it.
    if (frame % WallCheckInterval == 0) CheckWalls();
    CheckNumbers();
    lastPlaces = places.Objects();
    if (!dropping) justStarted = false;
    topRecord = {};
    if (!controller->RevertDatas().empty()) {
      const Game::RevertData& top = controller->RevertDatas().back();
      GObject* picked = top.SelectItem.Get();
      topRecord.any = true;
      topRecord.collected = !top.HolderItems.empty();
      topRecord.held = controller->Holder()->ItemInHolders().IndexOf(picked) >= 0;
      topRecord.what = picked ? Describe(picked) : "(its object is gone)";
    }
  }

  void CheckPlace(const PlacedObject& p) {
    const ObjectLedger::Entry& e = *p.Entry;
    GObject* o = p.Object;
    if (!o) {
      if (!e.Pooled) Fail("an object out of the factory was destroyed", e.ID);
      return;
    }
    const engine::ObjectId id = o->Object().Id();
    if (p.Listings > 1) Fail("an object is listed on the board twice", Describe(o));
    if (p.Slots > 1) Fail("an object stands in two holder slots", Describe(o));
    if (p.Places.size() > 1) {
      std::string where;
      for (Place pl : p.Places) where += std::string(where.empty() ? "" : " and ") + ToString(pl);
      Fail(fmt::format("an object is in two places ({})", where), Describe(o));
    }
    if (p.Places.empty()) {
      Fail("an object out of the factory is in no place (inactive or outside the controller)",
           Describe(o));
    }
    if (failed) return;
    const Place now = p.Places.front();
    if (now == Place::Pool && o->Object().ActiveInHierarchy())
      Fail("an object the factory holds is active", Describe(o));
    if (now != Place::Pool && e.Attempt != attempt &&
        (now == Place::Board || now == Place::Holder || now == Place::Flying))
      Fail(fmt::format("an object of attempt {} is in play in attempt {} ({})", e.Attempt, attempt,
                       ToString(now)),
           Describe(o));
    auto& s = since[id];
    if (s.frame == 0 || s.place != now) {
      History(id, fmt::format("f{} {} -> {}", frame, s.frame == 0 ? "new" : ToString(s.place),
                              ToString(now)));
      s = {now, frame};
    }
    const long in = frame - s.frame;
    if (now == Place::Collecting && in > CollectingFrames)
      Fail(
          "an object left the holder but never reached the factory (a collection that does "
          "not end, or an overwritten slot)",
          Describe(o));
    if (now == Place::Thrown && in > ThrownFrames)
      Fail("an object thrown out of the holder is never listed on the board", Describe(o));
    if (now == Place::Flying && in > FlyingFrames)
      Fail("an object never arrives at its holder slot", Describe(o));
  }

  // Three objects per board entry once the attempt's drop has ended, and afterwards a
  // multiple of three per identifier (collections take three, the undo of one brings three
  // back); never more than the level has, during the drop too.
  void CheckCounts(const std::map<std::string, int>& live, bool dropping) {
    std::map<std::string, int> entries;
    for (const std::string& id : controller->CurrentLevelData().Board) ++entries[id];
    for (const auto& [id, n] : live) {
      const int want = 3 * (entries.count(id) ? entries.at(id) : 0);
      if (n > want)
        Fail(fmt::format("{} live objects of {} where the level has {}", n, id, want), id);
      else if (dropping)
        continue;
      else if (n % 3 != 0)
        Fail(fmt::format("{} live objects of {}: not a multiple of three", n, id), id);
      else if (justStarted && n != want)
        Fail(fmt::format("the attempt starts with {} objects of {} where the level has {}", n, id,
                         want),
             id);
      if (failed) return;
    }
    if (justStarted && !dropping)
      for (const auto& [id, n] : entries)
        if (!live.count(id))
          Fail(fmt::format("the attempt starts without the {} objects of {}", 3 * n, id), id);
  }

  // No board object at rest outside the walls: the inner faces of the four walls bound the
  // play area.
  void CheckWalls() {
    Game::GBoard* board = controller->Board();
    if (!board) return;
    const engine::Transform& root = board->Object().GetTransform();
    const engine::Transform* up = root.Find("Blocks/BlockUp");
    const engine::Transform* down = root.Find("Blocks/BlockDown");
    const engine::Transform* left = root.Find("Blocks/BlockLeft");
    const engine::Transform* right = root.Find("Blocks/BlockRight");
    if (!up || !down || !left || !right) return;
    constexpr float tolerance = 0.05f;
    for (GObject* o : board->Objects()) {
      const engine::RigidBody* body = o->Body();
      if (!body || body->IsKinematic() || !body->IsSleeping()) continue;
      // The object's own origin: its collider's bounds would sync the whole physics world
      // for every object.
      const Vector3 c = o->GetTransform().Position();
      const char* wall = nullptr;
      if (c.z < down->Position().z - tolerance)
        wall = "bottom";
      else if (c.z > up->Position().z + tolerance)
        wall = "top";
      else if (c.x < left->Position().x - tolerance)
        wall = "left";
      else if (c.x > right->Position().x + tolerance)
        wall = "right";
      if (wall && !(std::string_view(wall) == "bottom" && !settings->scope.checkBottomWall)) {
        Fail(fmt::format("a board object rests outside the {} wall", wall),
             fmt::format("{} at ({:.2f}, {:.2f}, {:.2f}); walls x {:.2f}..{:.2f}, z {:.2f}..{:.2f}",
                         Describe(o), c.x, c.y, c.z, left->Position().x, right->Position().x,
                         down->Position().z, up->Position().z));
        return;
      }
    }
  }

  void CheckNumbers() {
    for (auto type : {ResourceID::Hint, ResourceID::Time, ResourceID::Undo})
      if (rig.profile->GetCountBooster(type) < 0)
        Fail(fmt::format("the {} stock went below zero", Game::ToString(type)),
             fmt::format("{}", rig.profile->GetCountBooster(type)));
    if (rig.profile->Coin() < 0) Fail("the coins went below zero", "");
    // The tutorial level has no countdown: its timer holds the level's negative Duration.
    const float timer = controller->CurrentTimer();
    if (controller->CurrentLevelData().IsTutorial() && !controller->CountdownRunning()) return;
    if (!(timer >= 0.0f) || !std::isfinite(timer))
      Fail("the countdown went below zero", fmt::format("{}", timer));
  }

  // ---- failures

  std::string Describe(GObject* o) const {
    if (!o) return "(none)";
    const engine::ObjectId id = o->Object().Id();
    std::string out = fmt::format("{} #{}", o->ID, id);
    if (const ObjectLedger::Entry* e = ledger.Find(id))
      out += fmt::format(" (handed out in attempt {}{})", e->Attempt, e->Pooled ? ", pooled" : "");
    auto h = histories.find(id);
    if (h != histories.end()) {
      out += "; places:";
      for (const std::string& line : h->second) out += " [" + line + "]";
    }
    return out;
  }
  void History(engine::ObjectId id, std::string line) {
    auto& h = histories[id];
    h.push_back(std::move(line));
    if (h.size() > 8) h.pop_front();
  }

  void Fail(const std::string& what, const std::string& detail) {
    if (failed) return;
    failed = true;
    Totals().failures.push_back(
        fmt::format("seed {} attempt {} frame {}: {}", seed, attempt, frame, what));
    ADD_FAILURE() << Report("play soak fault: " + what, detail);
  }
  std::string Report(const std::string& what, const std::string& detail) const {
    std::string out = fmt::format(
        "{}\n  {}\n  seed {}, attempt {}, frame {} ({} into the "
        "attempt), level {}\n  replay: VELMOTH_SOAK_SEED={} VELMOTH_SOAK_ATTEMPTS={}{} "
        "<this test program> --gtest_filter='*Soak*'\n",
        what, detail, seed, attempt, frame, attemptFrames, controller->CurrentLevelData().Index,
        seed, attempt,
        settings->scopeAsked.empty() ? "" : " VELMOTH_SOAK_SCOPE=" + settings->scopeAsked);
    const size_t tail = std::min<size_t>(previousLog.size(), 15);
    if (tail > 0) {
      out += "  end of the attempt before:\n";
      for (size_t i = previousLog.size() - tail; i < previousLog.size(); ++i)
        out += "    " + previousLog[i] + "\n";
    }
    out += "  this attempt:\n";
    for (const std::string& line : log) out += "    " + line + "\n";
    return out;
  }

  // ---- randomness of the player

  bool Chance(double p) { return Real() < p; }
  double Real() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  struct Finger {
    Vector2 at;
    std::optional<Vector2> slideTo;
    // Checked when the finger is lifted; false takes the touch back instead.
    std::function<bool()> keep;
  };
  struct Scheduled {
    std::string source;
    long at;
  };
  struct Since {
    Place place = Place::Pool;
    long frame = 0;
  };

  ObjectLedger ledger;
  const SoakSettings* settings = nullptr;
  uint32_t seed = 0;
  std::mt19937 rng;
  Game::AssetLevelList levels;
  std::unique_ptr<Game::PrefsLevelSource> source;
  std::unique_ptr<Game::LevelManager> levelManager;

  long frame = 0;
  long attemptFrames = 0;
  int attempt = 0;
  bool inPlay = false;
  bool justStarted = false;
  bool failed = false;
  // The newest undo record after the last frame: whether its pick collected a group and
  // whether the picked object was in the holder then.
  struct TopRecord {
    bool any = false;
    bool collected = false;
    bool held = false;
    std::string what;
  };
  TopRecord topRecord;
  std::optional<Finger> finger;
  std::optional<Scheduled> scheduled;
  // Objects a hint lifts, with the frame until which they are left alone.
  std::map<GObject*, long> hintLifted;
  long screenWaitUntil = 0;
  std::string lastHolderText;
  size_t eventsSeen = 0;
  std::vector<PlacedObject> lastPlaces;
  std::map<engine::ObjectId, Since> since;
  std::map<engine::ObjectId, std::deque<std::string>> histories;
  std::vector<std::string> log;
  std::vector<std::string> previousLog;
};

TEST_P(GameplaySoakTest, EveryObjectStaysInExactlyOnePlace) {
  Run();
}

INSTANTIATE_TEST_SUITE_P(Seeds, GameplaySoakTest, ::testing::ValuesIn(SoakSettings::Get().seeds),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                           return "seed_" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace gameplay_test
